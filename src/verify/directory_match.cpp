#include "verify/directory_match.h"

#include "toolkit/text_fold.h"
#include "toolkit/text_lines.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace ktb {

namespace {

// FNV-1a over the bytes folded to lower case, so that a line is hashed as it lies in the contents.
std::uint64_t folded_hash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : text) {
        h ^= ascii_lower(static_cast<unsigned char>(c));
        h *= 1099511628211ULL;
    }
    return h;
}

// The part after the last backslash.
std::string_view last_part(std::string_view line) {
    const void* slash = line.empty() ? nullptr : ::memrchr(line.data(), '\\', line.size());
    if (!slash) return line;
    const std::size_t from = static_cast<std::size_t>(static_cast<const char*>(slash) - line.data()) + 1;
    return line.substr(from);
}

} // namespace

DirectoryMatch::DirectoryMatch(const std::vector<std::string>& files) {
    std::size_t size = 16;
    while (size < files.size() * 2)
        size *= 2;
    slots_.assign(size, 0);
    mask_ = size - 1;
    file_name_.reserve(files.size());
    for (const std::string& f : files) {
        std::string lower = fold_lower_ascii(f);
        std::uint32_t index = find(lower);
        if (index == kNone) {
            index = static_cast<std::uint32_t>(names_.size());
            std::size_t slot = folded_hash(lower) & mask_;
            while (slots_[slot] != 0)
                slot = (slot + 1) & mask_;
            slots_[slot] = index + 1;
            names_.push_back(std::move(lower));
            count_.push_back(0);
        }
        ++count_[index];
        file_name_.push_back(index);
    }
    named_.assign(names_.size(), false);
}

std::uint32_t DirectoryMatch::find(std::string_view line) const {
    const std::string_view name = last_part(line);
    // No file has an empty name.
    if (name.empty()) return kNone;
    for (std::size_t slot = folded_hash(name) & mask_;; slot = (slot + 1) & mask_) {
        const std::uint32_t s = slots_[slot];
        if (s == 0) return kNone;
        const std::string& candidate = names_[s - 1];
        if (candidate.size() == name.size() &&
            std::equal(name.begin(), name.end(), candidate.begin(), [](char a, char b) {
                return ascii_lower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
            }))
            return s - 1;
    }
}

void DirectoryMatch::add_record(std::size_t place, std::string_view contents) {
    if (names_.empty()) return;
    const std::size_t first = hits_.size();
    for_each_line(contents, [&](std::string_view line) {
        const std::uint32_t name = find(line);
        if (name == kNone) return;
        hits_.push_back(name);
        named_[name] = true;
    });
    if (hits_.size() > first) records_.push_back(Record{place, first, hits_.size()});
}

VerifyLists DirectoryMatch::lists(const std::function<std::string(std::size_t place)>& number_at) const {
    VerifyLists out;
    for (std::size_t i = 0; i < file_name_.size(); ++i)
        if (!named_[file_name_[i]]) out.fail.push_back(names_[file_name_[i]]);

    // The records in the view's order; their lines were matched in their own order already.
    std::vector<std::size_t> order(records_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return records_[a].place < records_[b].place; });
    for (const std::size_t r : order) {
        const Record& rec = records_[r];
        const std::string suffix = " - " + number_at(rec.place);
        for (std::size_t h = rec.first_hit; h < rec.end_hit; ++h) {
            const std::uint32_t name = hits_[h];
            // A file whose name another file of the folder shares but for case is matched once for each.
            for (std::uint32_t n = 0; n < count_[name]; ++n)
                out.match.push_back(names_[name] + suffix);
        }
    }
    return out;
}

void sort_as_text(std::vector<std::string>& texts) {
    // Byte order of UTF-8 is the order of the characters' codes.
    std::sort(texts.begin(), texts.end());
}

} // namespace ktb
