#pragma once
// The lines of a text as the contents memo shows them: CR LF, and a CR or a LF alone, end a line; a final
// empty line does not count.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ktb {

// Contents lines are short, so their ends are looked for sixteen bytes at a time rather than by a search call
// per line. The mask has the high bit of each byte of `word` that is a CR or a LF, and maybe of bytes after
// the first such one: its lowest bit is always a true one.
inline std::uint64_t line_end_mask(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t lf = word ^ (kOnes * '\n');
    const std::uint64_t cr = word ^ (kOnes * '\r');
    return ((lf - kOnes) & ~lf & kHighs) | ((cr - kOnes) & ~cr & kHighs);
}

// The first byte the mask of the eight bytes read at some place marks, counted from that place.
inline int first_marked(std::uint64_t mask) {
    return std::countr_zero(mask) / 8;
}

// Eight bytes at `p` in the order of the text, whatever the machine's byte order.
inline std::uint64_t read_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The place (0 to 15) of the first CR or LF among the sixteen bytes at `p`, or 16 when there is none.
inline int first_line_end16(const char* p) {
#ifdef __SSE2__
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
    return mask != 0 ? std::countr_zero(static_cast<unsigned>(mask)) : 16;
#else
    if (const std::uint64_t mask = line_end_mask(read_word(p))) return first_marked(mask);
    const std::uint64_t mask = line_end_mask(read_word(p + 8));
    return mask != 0 ? 8 + first_marked(mask) : 16;
#endif
}

// The first CR or LF from `p` on, or `end`.
inline const char* next_line_end(const char* p, const char* end) {
    for (; end - p >= 16; p += 16)
        if (const int at = first_line_end16(p); at < 16) return p + at;
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

// Where the line after the line end at `stop` begins: CR LF counts as one line end.
inline const char* after_line_end(const char* stop, const char* end) {
    return stop + (*stop == '\r' && stop + 1 < end && stop[1] == '\n' ? 2 : 1);
}

template <typename Visit> void for_each_line(std::string_view text, Visit&& visit) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* stop = next_line_end(p, end);
        visit(std::string_view(p, static_cast<std::size_t>(stop - p)));
        if (stop == end) return;
        p = after_line_end(stop, end);
    }
}

} // namespace ktb
