/*
 * Keeps a scan's entries packed as fixed-size items, with their names and targets in one shared
 * string and their hashes in a second list matched by index. Adding an entry copies its texts and
 * records which optional figures were set, and reading one by index rebuilds it with views into
 * the shared string. Parents are indices into the same list, so joining or reordering lists has to
 * rewrite them, and building a path follows them up to the root. Free functions total a medium's
 * figures and turn kinds, times and hashes into text.
 */
#include "core/catalogue/entries.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace ktb {

namespace {

// Bits of an item's three-bit `known` field, which tell a stored 0 from a figure that was never
// given.
enum Known : std::uint8_t { kSize = 1, kModified = 2, kHash = 4 };

} // namespace

std::uint32_t Entries::add(const Entry& entry) {
    // Indices stay below kInRoot, which as a parent means "no folder" and so can't also name an
    // entry.
    if (items_.size() >= Entry::kInRoot) throw std::length_error("too many entries");
    Item item{};
    item.text_at = text_.size();
    item.size = entry.size.value_or(0);
    item.seconds = entry.modified ? entry.modified->seconds : 0;
    // The largest value let through, 999,999,999, is below 2^30 and so fits the 30-bit field.
    item.nanoseconds =
        (entry.modified ? std::min<std::uint32_t>(entry.modified->nanoseconds, 999'999'999) : 0) & 0x3FFFFFFF;
    item.parent = entry.parent;
    // The target's length has 29 bits and the name's 32. The check comes before anything is
    // stored, so a refused entry leaves the list as it was.
    if (entry.target.size() >= (std::uint32_t{1} << 29) || entry.name.size() > 0xFFFFFFFFu)
        throw std::length_error("an entry's name or target is too long");
    item.name_size = static_cast<std::uint32_t>(entry.name.size());
    item.target_size = static_cast<std::uint32_t>(entry.target.size()) & 0x1FFFFFFF;
    item.kind = static_cast<std::uint32_t>(entry.kind) & 3;
    item.known = static_cast<std::uint32_t>((entry.size ? kSize : 0) | (entry.modified ? kModified : 0)) & 7;
    text_.append(entry.name).append(entry.target);
    items_.push_back(item);
    // Only after the push, since set_hash looks the item up by its index.
    if (entry.hash) set_hash(items_.size() - 1, *entry.hash);
    return static_cast<std::uint32_t>(items_.size() - 1);
}

void Entries::set_hash(std::size_t index, const ContentHash& hash) {
    Item& item = items_.at(index);
    // Entries without a hash get a zeroed slot, and only kHash tells it from a real one. Entries
    // added later without a hash leave this list shorter than items_ again.
    if (hashes_.size() < items_.size()) hashes_.resize(items_.size());
    hashes_[index] = hash;
    item.known = (item.known | kHash) & 7;
}

void Entries::reorder(const std::vector<std::uint32_t>& order, const std::vector<std::uint32_t>& place_of) {
    if (order.size() != items_.size()) throw std::invalid_argument("an order of other entries");
    // Built aside and moved in at the end, so an index out of range throws with the list still
    // unchanged.
    std::vector<Item> items(order.size());
    std::vector<ContentHash> hashes(hashes_.empty() ? 0 : order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Item item = items_.at(order[i]);
        // With order {2, 0, 1}, place_of is {1, 2, 0}: old entry 0 now stands at place 1, so its
        // children's parent changes from 0 to 1.
        if (item.parent != Entry::kInRoot) item.parent = place_of.at(item.parent);
        items[i] = item;
        if (!hashes.empty() && order[i] < hashes_.size()) hashes[i] = hashes_[order[i]];
    }
    items_ = std::move(items);
    hashes_ = std::move(hashes);
}

void Entries::reserve(std::size_t entries, std::size_t text_bytes) {
    items_.reserve(entries);
    text_.reserve(text_bytes);
}

void Entries::append(const Entries& more) {
    if (&more == this) {
        // Appended to itself: from a copy, since the items grow while they are read.
        append(Entries(more));
        return;
    }
    const auto base = static_cast<std::uint32_t>(items_.size());
    const std::uint64_t text_base = text_.size();
    if (items_.size() + more.items_.size() >= Entry::kInRoot) throw std::length_error("too many entries");
    items_.reserve(items_.size() + more.items_.size());
    for (Item item : more.items_) {
        item.text_at += text_base;
        // Onto a list of three entries, a parent of 0 in `more` becomes 3; kInRoot must stay as it
        // is.
        if (item.parent != Entry::kInRoot) item.parent += base;
        items_.push_back(item);
    }
    text_ += more.text_;
    if (!more.hashes_.empty()) {
        // Pads first, so that the first hash of `more` lands at index `base` even when these
        // entries had none.
        hashes_.resize(base);
        hashes_.insert(hashes_.end(), more.hashes_.begin(), more.hashes_.end());
    }
    // Covers the entries of `more` that had no slot for a hash.
    if (!hashes_.empty()) hashes_.resize(items_.size());
}

void Entries::clear() {
    items_.clear();
    hashes_.clear();
    text_.clear();
}

// `index` isn't checked and must be below size().
Entry Entries::operator[](std::size_t index) const {
    const Item& item = items_[index];
    Entry e;
    const std::string_view text(text_);
    e.name = text.substr(item.text_at, item.name_size);
    e.target = text.substr(item.text_at + item.name_size, item.target_size);
    e.parent = item.parent;
    e.kind = static_cast<EntryKind>(item.kind);
    if (item.known & kSize) e.size = item.size;
    if (item.known & kModified) e.modified = Timestamp{item.seconds, item.nanoseconds};
    if (item.known & kHash) e.hash = hashes_[index];
    return e;
}

std::string entry_path(const Entries& entries, std::size_t index) {
    // From the entry up to the root, then turned around name by name.
    std::vector<std::string_view> names;
    for (std::uint32_t at = static_cast<std::uint32_t>(index); at != Entry::kInRoot;) {
        // A damaged list could name a folder that is not there, or run in a circle.
        if (at >= entries.size() || names.size() == entries.size())
            throw std::out_of_range("an entry's folder is missing");
        const Entry e = entries[at];
        names.push_back(e.name);
        at = e.parent;
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) path += '/';
        path.append(*it);
    }
    return path;
}

void tally(Medium& medium, const Entries& entries) {
    // Starts from zero, so a repeated tally doesn't add up; the medium's other fields are kept.
    medium.files = medium.folders = medium.bytes = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry e = entries[i];
        if (e.kind == EntryKind::Folder) {
            ++medium.folders;
            continue;
        }
        ++medium.files;
        // Links and other entries count as files, but their sizes stay out of the total.
        if (e.kind == EntryKind::File && e.size) medium.bytes += *e.size;
    }
}

const char* kind_name(EntryKind kind) {
    switch (kind) {
    case EntryKind::File:
        return "file";
    case EntryKind::Folder:
        return "folder";
    case EntryKind::Link:
        return "link";
    case EntryKind::Other:
        break;
    }
    return "other";
}

const char* kind_name(MediumKind kind) {
    switch (kind) {
    case MediumKind::Folder:
        return "folder";
    case MediumKind::Image:
        return "image";
    case MediumKind::Archive:
        break;
    }
    return "archive";
}

std::string iso_8601(const Timestamp& t) {
    // The civil date of a day count, by the proleptic Gregorian calendar, for any day an int64 of seconds
    // reaches (H. Hinnant's days_from_civil turned around).
    constexpr std::int64_t kDay = 86400;
    std::int64_t days = t.seconds / kDay;
    std::int64_t in_day = t.seconds % kDay;
    // Division truncates toward zero, so a time before 1970 needs the day below: -1 second gives
    // day 0 and -1, corrected to day -1 and 86399, which is 23:59:59.
    if (in_day < 0) {
        in_day += kDay;
        --days;
    }
    // Counts days from 0000-03-01. With years starting in March, the leap day comes last and
    // doesn't shift the other months.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<std::int64_t>(z - era * 146097);
    // For 1970-01-01, z is 719468, era 4 and doe 135080; that gives yoe 369, doy 306, mp 10, day 1
    // and month 1. January belongs to the March year before, so the year is 369 + 1600 + 1 = 1970.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    char buf[80];
    const char* sign = year > 9999 ? "+" : year < 0 ? "-" : "";
    // The sign is printed apart, as %04lld would count it in the width and turn -1 into -001.
    const long long shown_year = year < 0 ? -static_cast<long long>(year) : static_cast<long long>(year);
    int n = std::snprintf(buf, sizeof buf, "%s%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", sign, shown_year,
                          static_cast<long long>(month), static_cast<long long>(day),
                          static_cast<long long>(in_day / 3600), static_cast<long long>(in_day / 60 % 60),
                          static_cast<long long>(in_day % 60));
    if (t.nanoseconds != 0)
        n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ".%09u",
                           static_cast<unsigned>(t.nanoseconds));
    std::string out(buf, static_cast<std::size_t>(n));
    out += 'Z';
    return out;
}

std::string hash_hex(const ContentHash& hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (const std::uint8_t b : hash) {
        // The high half goes first, so byte 0x0a gives "0a".
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

} // namespace ktb
