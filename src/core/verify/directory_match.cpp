#include "core/verify/directory_match.h"

#include "core/base/text_fold.h"
#include "core/base/text_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace ktb {

namespace {

constexpr std::size_t kWindow = 16;

// The last sixteen bytes of a line, which tell its last name (the part after its last backslash) whenever
// that is shorter, with a bit in `stops` for each byte that ends a name before it: a backslash, a CR or a LF.
struct Window {
    std::uint64_t low = 0, high = 0; // the first eight bytes and the last eight, in memory order
    unsigned stops = 0;              // the first byte in the lowest bit
};

// The window of the sixteen bytes at `p`: in one compare where the processor has it, which the line
// "verify 10000 files" needs (a byte at a time, the plain way below, it takes 2.6 times its search).
Window window_at(const char* p) {
    Window w;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop = _mm_or_si128(
        _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    w.stops = static_cast<unsigned>(_mm_movemask_epi8(stop));
    w.low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(v));
    w.high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
#else
    for (unsigned i = 0; i < kWindow; ++i) {
        (i < 8 ? w.low : w.high) |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * (i % 8));
        w.stops |= unsigned{p[i] == '\\' || p[i] == '\r' || p[i] == '\n'} << i;
    }
#endif
    return w;
}

// The window of the line that ends at `end` in `text`, a line end standing in for what lies before the text.
Window window_before(std::string_view text, std::size_t end) {
    if (end >= kWindow) return window_at(text.data() + end - kWindow);
    char bytes[kWindow];
    std::memset(bytes, '\n', kWindow);
    std::memcpy(bytes + kWindow - end, text.data(), end);
    return window_at(bytes);
}

// The size of the last name in a window: the bytes after its last stop, kWindow when it holds none.
std::size_t last_name_size(unsigned stops) {
    return static_cast<std::size_t>(std::countl_zero((stops << kWindow) | (1u << (kWindow - 1))));
}

// The bytes of a window that a last name of each size keeps: the last `size` of the sixteen.
struct Kept {
    std::uint64_t low = 0, high = 0;
};
constexpr std::array<Kept, kWindow + 1> kKept = [] {
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    std::array<Kept, kWindow + 1> kept{};
    for (std::size_t size = 1; size <= kWindow; ++size) {
        kept[size].high = size >= 8 ? kAll : ~(kAll >> (8 * size));
        kept[size].low = size >= 16 ? kAll : size <= 8 ? 0 : ~(kAll >> (8 * (size - 8)));
    }
    return kept;
}();

// The hash of a line's last name as its window shows it, `size` the name's size there (kWindow for a longer
// one): its bytes with the bit that tells a letter's case set in each, the bytes before it left out. A name
// and its capitals give the same hash. A last name shorter than the window shares its hash with another name
// only by chance, a longer one with every name that ends with the same sixteen bytes: the table of the names
// tells them apart.
std::uint64_t window_hash(const Window& w, std::size_t size) {
    constexpr std::uint64_t kCase = 0x2020202020202020ULL;
    const Kept& kept = kKept[size];
    const std::uint64_t key =
        ((w.high | kCase) & kept.high) ^ (((w.low | kCase) & kept.low) * 0x9e3779b97f4a7c15ULL);
    const std::uint64_t m = (key ^ (key >> 29)) * 0xbf58476d1ce4e5b9ULL;
    return m ^ (m >> 32);
}

// The hash of a file's name (in lower case), as the window of a line that ends with it gives it.
std::uint64_t name_hash(std::string_view lower) {
    const std::size_t size = std::min(lower.size(), kWindow);
    char bytes[kWindow] = {};
    std::memcpy(bytes + kWindow - size, lower.data() + lower.size() - size, size);
    return window_hash(window_at(bytes), size);
}

// A key that orders texts as their bytes do, as far as their first eight bytes tell: those bytes, the first
// the highest, zeros after a shorter text. Two texts with the same key are told apart by the texts.
std::uint64_t text_key(std::string_view text) {
    std::uint64_t key = 0;
    const std::size_t size = std::min<std::size_t>(text.size(), 8);
    for (std::size_t i = 0; i < size; ++i)
        key |= std::uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * i);
    return key;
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
        const std::uint64_t h = name_hash(lower);
        std::uint32_t index = lookup(h, lower);
        if (index == kNone) {
            index = static_cast<std::uint32_t>(names_.size());
            std::size_t slot = h & mask_;
            while (slots_[slot].name != 0)
                slot = (slot + 1) & mask_;
            slots_[slot] = Slot{static_cast<std::uint32_t>(h >> 32), index + 1};
            // No line's last name is empty: an empty name stays out of the filter and is never found.
            if (!lower.empty()) filter_[filter_word(h, filter_mask_)] |= filter_bits(h);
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
    // A line costs a look at its last sixteen bytes, a hash and one read of the filter, with no search for
    // its last backslash: most lines name no file of the folder. What that reads is held here, by value, so
    // that it stays in the processor's registers.
    for_each_line_end(contents,
                      [this, contents, filter = filter_.data(), words = filter_mask_](std::size_t end) {
                          const Window w = window_before(contents, end);
                          const std::size_t size = last_name_size(w.stops);
                          // No file has an empty name.
                          if (size == 0) return;
                          const std::uint64_t h = window_hash(w, size);
                          const std::uint64_t bits = filter_bits(h);
                          if ((filter[filter_word(h, words)] & bits) == bits)
                              add_line(contents, end, size, h);
                      });
    if (hits_.size() > first) records_.push_back(Record{place, first, hits_.size()});
}

void DirectoryMatch::add_line(std::string_view contents, std::size_t end, std::size_t size,
                              std::uint64_t hash) {
    // A last name longer than the window begins after the last stop before it, or with the contents.
    std::size_t from = end - size;
    if (size == kWindow)
        while (from > 0 && contents[from - 1] != '\\' && contents[from - 1] != '\r' &&
               contents[from - 1] != '\n')
            --from;
    const std::uint32_t name = lookup(hash, contents.substr(from, end - from));
    if (name == kNone) return;
    hits_.push_back(name);
    named_[name] = true;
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
    std::vector<std::pair<std::string, std::uint32_t>> heads;
    for (std::uint32_t name = 0; name < names_.size(); ++name)
        if (named_[name]) heads.emplace_back(names_[name] + " - ", name);
    std::sort(heads.begin(), heads.end());
    // Entries of two names compare as their heads do, unless one head begins another ("a - " and "a - b - "):
    // then the numbers decide between them, and only a sort of the whole texts tells the order.
    for (std::size_t i = 1; i < heads.size(); ++i) {
        if (heads[i].first.starts_with(heads[i - 1].first)) {
            VerifyLists out = lists(number_at);
            sort_as_text(out.match);
            return out;
        }
    }
    std::vector<std::uint32_t> rank(names_.size());
    for (std::uint32_t i = 0; i < heads.size(); ++i)
        rank[heads[i].second] = i;

    // Each record's number, once, with a key that sorts as its text does: its first eight bytes.
    std::vector<std::string> numbers(records_.size());
    std::vector<std::uint64_t> keys(records_.size());
    // Where the lines of each name end among the lines found, counted over the records.
    std::vector<std::size_t> end(heads.size(), 0);
    std::size_t entries = 0;
    for (std::size_t r = 0; r < records_.size(); ++r) {
        numbers[r] = number_at(records_[r].place);
        keys[r] = text_key(numbers[r]);
        for (std::size_t h = records_[r].first_hit; h < records_[r].end_hit; ++h) {
            ++end[rank[hits_[h]]];
            entries += count_[hits_[h]];
        }
    }
    for (std::size_t i = 1; i < end.size(); ++i)
        end[i] += end[i - 1];
    // The records that name each file, name after name: a counting sort of the lines found, placed from the
    // back, so that each name's part of it ends up where it begins.
    struct Line {
        std::uint64_t key;
        std::uint32_t record;
    };
    std::vector<Line> by_name(hits_.size());
    for (std::size_t r = records_.size(); r-- > 0;)
        for (std::size_t h = records_[r].end_hit; h-- > records_[r].first_hit;)
            by_name[--end[rank[hits_[h]]]] = Line{keys[r], static_cast<std::uint32_t>(r)};
    end.push_back(by_name.size()); // each name's part now begins at end[i] and ends at end[i + 1]

    VerifyLists out;
    out.fail = not_found();
    out.match.reserve(entries);
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const auto from = by_name.begin() + static_cast<std::ptrdiff_t>(end[i]);
        const auto to = by_name.begin() + static_cast<std::ptrdiff_t>(end[i + 1]);
        std::sort(from, to, [&](const Line& a, const Line& b) {
            return a.key != b.key ? a.key < b.key : numbers[a.record] < numbers[b.record];
        });
        const std::string& head = heads[i].first;
        const std::uint32_t copies = count_[heads[i].second];
        for (auto line = from; line != to; ++line) {
            const std::string& number = numbers[line->record];
            std::string entry;
            entry.reserve(head.size() + number.size());
            entry.append(head).append(number);
            // A file whose name another file of the folder shares but for case is matched once for each.
            for (std::uint32_t n = 1; n < copies; ++n)
                out.match.push_back(entry);
            out.match.push_back(std::move(entry));
        }
    }
    return out;
}

void sort_as_text(std::vector<std::string>& texts) {
    // Byte order of UTF-8 is the order of the characters' codes.
    std::sort(texts.begin(), texts.end());
}

} // namespace ktb
