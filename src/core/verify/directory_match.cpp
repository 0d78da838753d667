#include "core/verify/directory_match.h"

#include "core/base/text_fold.h"
#include "core/base/text_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace ktb {

namespace {

std::uint64_t load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// A hash of a name with its ASCII letters folded to lower case, taken where it lies in the contents: its
// length, its first eight bytes and its last eight (all of them, for a shorter name), so that every name
// costs the same few steps. `floor` is where the readable bytes begin; the eight bytes before the end of a
// short name are read when they lie above it.
std::uint64_t folded_hash(const char* floor, std::string_view name) {
    const std::size_t size = name.size();
    if (size == 0) return 0;
    const char* end = name.data() + size;
    std::uint64_t head, tail;
    if (static_cast<std::size_t>(end - floor) >= 8) {
        // Both loads always made, from places chosen without a branch: names shorter and longer than eight
        // bytes come mixed, and a guess between them would often be wrong.
        const bool whole = size >= 8;
        const unsigned shift = 8 * (8 - static_cast<unsigned>(std::min<std::size_t>(size, 8)));
        tail = load8(end - 8) >> shift;
        head = load8(whole ? name.data() : end - 8) >> shift;
    } else {
        tail = 0;
        for (std::size_t i = 0; i < size; ++i)
            tail |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
        head = tail;
    }
    // The bit that tells a letter's case set in every byte: a name and its capitals give the same hash, and
    // the few other bytes it joins (an accented capital and its small letter among them) are told apart by
    // the comparison with the name itself.
    constexpr std::uint64_t kCase = 0x2020202020202020ULL;
    const std::uint64_t h = ((head | kCase) * 0x9e3779b97f4a7c15ULL) ^ std::rotl((tail | kCase) ^ size, 29);
    const std::uint64_t m = h * 0xbf58476d1ce4e5b9ULL;
    return m ^ (m >> 32);
}

bool equal_folded(std::string_view text, const std::string& lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return ascii_lower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
           });
}

} // namespace

DirectoryMatch::DirectoryMatch(const std::vector<std::string>& files) {
    std::size_t size = 16;
    while (size < files.size() * 3 / 2)
        size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    // Sixteen bits of filter for each name, two of them set: fewer than one line in a hundred that names no
    // file gets past it, and the filter stays small enough for the processor's caches.
    std::size_t words = 16;
    while (words * 64 < files.size() * 16 && words < (std::size_t{1} << 14))
        words *= 2;
    filter_.assign(words, 0);
    filter_mask_ = words - 1;
    file_name_.reserve(files.size());
    for (const std::string& f : files) {
        std::string lower = fold_lower_ascii(f);
        const std::uint64_t h = folded_hash(lower.data(), lower);
        std::uint32_t index = lookup(h, lower);
        if (index == kNone) {
            index = static_cast<std::uint32_t>(names_.size());
            std::size_t slot = h & mask_;
            while (slots_[slot].name != 0)
                slot = (slot + 1) & mask_;
            slots_[slot] = Slot{static_cast<std::uint32_t>(h >> 32), index + 1};
            filter_[filter_word(h)] |= filter_bits(h);
            names_.push_back(std::move(lower));
            count_.push_back(0);
        }
        ++count_[index];
        file_name_.push_back(index);
    }
    named_.assign(names_.size(), false);
}

std::uint32_t DirectoryMatch::lookup(std::uint64_t hash, std::string_view name) const {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
        const Slot s = slots_[slot];
        if (s.name == 0) return kNone;
        // The rest of the hash tells most other names apart without reading them.
        if (s.tag == tag && equal_folded(name, names_[s.name - 1])) return s.name - 1;
    }
}

void DirectoryMatch::add_record(std::size_t place, std::string_view contents) {
    if (names_.empty()) return;
    const std::size_t first = hits_.size();
    const std::uint64_t* const filter = filter_.data();
    // Each line's last name: its part after its last backslash.
    for_each_line_tail(contents, '\\', [&](std::string_view last) {
        // No file has an empty name; and most lines name no file of the folder, which the filter tells
        // without a look at the table.
        if (last.empty()) return;
        const std::uint64_t h = folded_hash(contents.data(), last);
        const std::uint64_t bits = filter_bits(h);
        if ((filter[filter_word(h)] & bits) != bits) return;
        const std::uint32_t name = lookup(h, last);
        if (name == kNone) return;
        hits_.push_back(name);
        named_[name] = true;
    });
    if (hits_.size() > first) records_.push_back(Record{place, first, hits_.size()});
}

std::vector<std::string> DirectoryMatch::not_found() const {
    std::vector<std::string> out;
    for (const std::uint32_t name : file_name_)
        if (!named_[name]) out.push_back(names_[name]);
    return out;
}

VerifyLists DirectoryMatch::lists(const std::function<std::string(std::size_t place)>& number_at) const {
    VerifyLists out;
    out.fail = not_found();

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

VerifyLists
DirectoryMatch::sorted_lists(const std::function<std::string(std::size_t place)>& number_at) const {
    // Each name found with the " - " that follows it in its entries, in text order.
    std::vector<std::uint32_t> found;
    std::vector<std::string> heads(names_.size());
    for (std::uint32_t name = 0; name < names_.size(); ++name) {
        if (!named_[name]) continue;
        found.push_back(name);
        heads[name] = names_[name] + " - ";
    }
    std::sort(found.begin(), found.end(),
              [&](std::uint32_t a, std::uint32_t b) { return heads[a] < heads[b]; });
    // Entries of two names compare as their heads do, unless one head begins another ("a - " and "a - b - "):
    // then the numbers decide between them, and only a sort of the whole texts tells the order.
    for (std::size_t i = 1; i < found.size(); ++i) {
        if (heads[found[i]].starts_with(heads[found[i - 1]])) {
            VerifyLists out = lists(number_at);
            sort_as_text(out.match);
            return out;
        }
    }
    std::vector<std::uint32_t> rank(names_.size());
    for (std::uint32_t i = 0; i < found.size(); ++i)
        rank[found[i]] = i;

    // The records that name each file, name after name: a counting sort of the lines found.
    std::vector<std::string> numbers(records_.size());
    std::vector<std::size_t> first(found.size() + 1, 0);
    for (std::size_t r = 0; r < records_.size(); ++r) {
        numbers[r] = number_at(records_[r].place);
        for (std::size_t h = records_[r].first_hit; h < records_[r].end_hit; ++h)
            ++first[rank[hits_[h]] + 1];
    }
    for (std::size_t i = 1; i < first.size(); ++i)
        first[i] += first[i - 1];
    std::vector<std::uint32_t> by_name(hits_.size());
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (std::size_t r = 0; r < records_.size(); ++r)
        for (std::size_t h = records_[r].first_hit; h < records_[r].end_hit; ++h)
            by_name[next[rank[hits_[h]]]++] = static_cast<std::uint32_t>(r);

    VerifyLists out;
    out.fail = not_found();
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto from = by_name.begin() + static_cast<std::ptrdiff_t>(first[i]);
        const auto to = by_name.begin() + static_cast<std::ptrdiff_t>(first[i + 1]);
        std::sort(from, to, [&](std::uint32_t a, std::uint32_t b) { return numbers[a] < numbers[b]; });
        const std::string& head = heads[found[i]];
        for (auto r = from; r != to; ++r)
            for (std::uint32_t n = 0; n < count_[found[i]]; ++n)
                out.match.push_back(head + numbers[*r]);
    }
    return out;
}

void sort_as_text(std::vector<std::string>& texts) {
    // Byte order of UTF-8 is the order of the characters' codes.
    std::sort(texts.begin(), texts.end());
}

} // namespace ktb
