#include "core/catalogue/index_cover.h"

#include <cstdint>
#include <vector>

namespace ktb {

namespace {

// The trigrams met so far, each three code points of 21 bits in one key; 0, three NULs, is never one.
class SeenTrigrams {
public:
    SeenTrigrams() : table_(std::size_t{1} << 14, 0) {}
    // True when `key` was not met before.
    bool add(std::uint64_t key) {
        if (2 * (count_ + 1) > table_.size()) grow();
        if (!place(table_, key)) return false;
        ++count_;
        return true;
    }

private:
    static bool place(std::vector<std::uint64_t>& table, std::uint64_t key) {
        const std::size_t mask = table.size() - 1;
        for (std::size_t at = (key * 0x9E3779B97F4A7C15ULL) >> 20 & mask;; at = (at + 1) & mask) {
            if (table[at] == key) return false;
            if (table[at] == 0) {
                table[at] = key;
                return true;
            }
        }
    }
    void grow() {
        std::vector<std::uint64_t> wider(2 * table_.size(), 0);
        for (const std::uint64_t k : table_)
            if (k != 0) place(wider, k);
        table_ = std::move(wider);
    }
    std::vector<std::uint64_t> table_;
    std::size_t count_ = 0;
};

// The code point starting at `s[i]`, and where the next one starts; nullopt when the bytes there are not
// UTF-8 as the standard has it, or a NUL.
std::optional<std::uint32_t> next_code_point(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(s[at]); };
    const unsigned char b = byte(i);
    if (b != 0 && b < 0x80) {
        ++i;
        return b;
    }
    std::size_t follow = 0;
    std::uint32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the byte after the first
    if (b >= 0xC2 && b <= 0xDF) {
        follow = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        follow = 2;
        cp = b & 0x0F;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        follow = 3;
        cp = b & 0x07;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt;
    }
    if (s.size() - i <= follow) return std::nullopt;
    for (std::size_t k = 1; k <= follow; ++k) {
        const unsigned char c = byte(i + k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return std::nullopt;
        cp = cp << 6 | (c & 0x3F);
    }
    i += follow + 1;
    return cp;
}

// The trigrams the index counts in a text of `chars` characters.
std::size_t trigrams(std::size_t chars) {
    return chars > 2 ? chars - 2 : 0;
}

} // namespace

std::optional<TrigramCover> trigram_cover(std::string_view contents) {
    TrigramCover cover;
    SeenTrigrams seen;
    std::uint64_t window = 0; // the last two code points
    std::size_t chars = 0, line_start = 0, line_chars = 0;
    bool line_new = true; // the first line is always kept: no CR LF comes before it
    std::uint32_t last = 0;
    const auto end_line = [&](std::size_t end) {
        if (line_new) {
            cover.text.append(contents.substr(line_start, end - line_start));
            cover.chars += line_chars;
        }
        line_start = end;
        line_chars = 0;
        line_new = false;
    };
    for (std::size_t i = 0; i < contents.size();) {
        const auto cp = next_code_point(contents, i);
        if (!cp) return std::nullopt;
        window = (window << 21 | *cp) & ((std::uint64_t{1} << 63) - 1);
        ++line_chars;
        if (++chars >= 3 && seen.add(window)) line_new = true;
        if (last == '\r' && *cp == '\n') end_line(i);
        last = *cp;
    }
    if (line_start < contents.size()) end_line(contents.size());
    return cover;
}

std::optional<IndexReplacement> index_replacement_texts(std::string_view before, std::string_view after) {
    auto forget = trigram_cover(before);
    auto learn = trigram_cover(after);
    if (!forget || !learn) return std::nullopt;
    std::size_t before_chars = 0, after_chars = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        before_chars += (static_cast<unsigned char>(before[i]) & 0xC0) != 0x80;
    for (std::size_t i = 0; i < after.size(); ++i)
        after_chars += (static_cast<unsigned char>(after[i]) & 0xC0) != 0x80;
    const std::size_t told = trigrams(learn->chars), kept = trigrams(before_chars) + told;
    // What `forget` must take away for the count to come out as the contents' own; stray trigrams make it up,
    // each forgetting what no record holds.
    if (told == 0 || trigrams(forget->chars) == 0 || kept < trigrams(after_chars)) return std::nullopt;
    const std::size_t wanted = kept - trigrams(after_chars);
    if (wanted < trigrams(forget->chars)) return std::nullopt;
    // Telling the whole contents costs no more.
    if (wanted + told >= trigrams(before_chars) + trigrams(after_chars)) return std::nullopt;
    forget->text.append(wanted - trigrams(forget->chars), '\n');
    return IndexReplacement{std::move(forget->text), std::move(learn->text)};
}

} // namespace ktb
