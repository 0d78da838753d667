/*
 * Gathers one folder's entries as display texts in a shared buffer, with small items that point
 * into it and into the stored entries. Sorting moves only the items, so their offsets and indexes
 * stay good.
 */
#include "core/scan/tree_source.h"

#include "core/base/directory.h"

#include <algorithm>
#include <limits>

namespace ktb {

namespace {

bool ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

void Listing::add(std::string_view name, bool folder, std::uint64_t key, const Figures& figures) {
    const std::size_t offset = texts_.size();
    // Checked before anything changes, for the worst case of three text bytes per name byte plus
    // two brackets: a 100-byte name needs 302 bytes below the 32-bit limit.
    if (offset > std::numeric_limits<std::uint32_t>::max() - name.size() * 3 - 2)
        throw std::length_error("listing too large");
    if (folder) texts_ += '[';
    if (ascii(name))
        texts_.append(name);
    else
        texts_.append(valid_utf8(name));
    if (folder) texts_ += ']';
    Entry e;
    e.name = name;
    e.kind = folder ? EntryKind::Folder : figures.kind;
    e.size = figures.size;
    e.modified = figures.modified;
    e.target = figures.target;
    e.hash = figures.hash;
    const std::uint32_t added = stored_.add(e);
    items_.push_back(Item{key, static_cast<std::uint32_t>(offset),
                          static_cast<std::uint32_t>(texts_.size() - offset), added, folder});
}

void Listing::clear() {
    texts_.clear();
    items_.clear();
    stored_.clear();
}

void Listing::sort() {
    std::sort(items_.begin(), items_.end(),
              [this](const Item& a, const Item& b) { return list_less(text(a), text(b)); });
}

// The base class is initialised first, so it reads `failure` before the member moves from it.
SourceError::SourceError(WalkFailure failure)
    : std::runtime_error(failure.path + ": " + failure.reason), failure_(std::move(failure)) {}

} // namespace ktb
