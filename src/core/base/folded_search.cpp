#include "core/base/folded_search.h"

#include "core/base/text_fold.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ktb {

namespace {

constexpr bool is_letter(unsigned char c) {
    return ascii_upper(c) >= 'A' && ascii_upper(c) <= 'Z';
}

// Setting bit 0x20 makes both cases of a letter one byte; other bytes that meet it by chance are weeded out
// by the full comparison.
constexpr unsigned char case_bit(unsigned char c) {
    return is_letter(c) ? 0x20 : 0;
}

} // namespace

AsciiFoldedSearch::AsciiFoldedSearch(std::string_view needle_utf8) {
    needle_.reserve(needle_utf8.size());
    for (char c : needle_utf8)
        needle_.push_back(static_cast<char>(ascii_upper(static_cast<unsigned char>(c))));
    // front() and back() are undefined on an empty string.
    if (needle_.empty()) return;
    const auto f = static_cast<unsigned char>(needle_.front());
    const auto l = static_cast<unsigned char>(needle_.back());
    firstCase_ = case_bit(f);
    lastCase_ = case_bit(l);
    // A needle starting with 'D' (0x44) gives 0x64, which both 'D' and 'd' become once 0x20 is
    // set. For '7' the case bit is 0, so the byte has to match as it is.
    first_ = static_cast<unsigned char>(f | firstCase_);
    last_ = static_cast<unsigned char>(l | lastCase_);
}

// Needs needle_.size() readable bytes at p; only the text is folded here, the needle being
// upper-cased already.
bool AsciiFoldedSearch::matchesAt(const char* p) const {
    const std::size_t n = needle_.size();
    for (std::size_t k = 0; k < n; ++k)
        if (ascii_upper(static_cast<unsigned char>(p[k])) != static_cast<unsigned char>(needle_[k]))
            return false;
    return true;
}

std::size_t AsciiFoldedSearch::findScalar(std::string_view hay) const {
    const std::size_t n = needle_.size();
    if (hay.size() < n) return std::string_view::npos;
    const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
    const std::size_t end = hay.size() - n + 1;
    for (std::size_t i = 0; i < end; ++i)
        if ((h[i] | firstCase_) == first_ && (h[i + n - 1] | lastCase_) == last_ && matchesAt(hay.data() + i))
            return i;
    return std::string_view::npos;
}

std::size_t AsciiFoldedSearch::find(std::string_view hay) const {
    const std::size_t n = needle_.size();
    if (n == 0 || hay.size() < n) return std::string_view::npos;
#if defined(__SSE2__)
    // Sixteen candidate positions at a time: a position is worth a full comparison only when both the
    // needle's first and last bytes are in place. The benchmark's lines "ktb find, nothing found, vs grep
    // -c -i", "find all, nothing found" and "(a) filter run" need it: with inScalar() alone, the plain way
    // and this search's reference in the tests, each takes about twice as long and misses its goal.
    const __m128i firstV = _mm_set1_epi8(static_cast<char>(first_));
    const __m128i lastV = _mm_set1_epi8(static_cast<char>(last_));
    const __m128i firstBit = _mm_set1_epi8(static_cast<char>(firstCase_));
    const __m128i lastBit = _mm_set1_epi8(static_cast<char>(lastCase_));
    const char* h = hay.data();
    std::size_t i = 0;
    for (; i + n - 1 + 16 <= hay.size(); i += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i)), firstBit);
        const __m128i b =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + n - 1)), lastBit);
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstV), _mm_cmpeq_epi8(b, lastV))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(mask));
            if (matchesAt(h + i + bit)) return i + bit;
            mask &= mask - 1;
        }
    }
    const std::size_t rest = findScalar(hay.substr(i));
    return rest == std::string_view::npos ? rest : i + rest;
#else
    return findScalar(hay);
#endif
}

} // namespace ktb
