#pragma once
// The lines of a text, by the one rule the whole program keeps: CR LF, and a CR or a LF alone, end a line; a
// final line end adds no empty line after it. The contents memo shows them so, the listings write them, the
// verification and the searches read them, and the settings file is read by the same rule.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ktb {

namespace line_ends {

constexpr std::size_t kBlock = 64;

// For each of the 64 bytes at `p`, one bit in each mask, the first byte in the lowest bit: is it a CR, is it
// a LF. The plain way, for processors without a sixteen-byte compare, and the reference of the quick one.
struct Ends {
    std::uint64_t cr = 0, lf = 0;
    bool operator==(const Ends&) const = default;
};
inline Ends ends_plain(const char* p) {
    Ends e;
    for (std::size_t i = 0; i < kBlock; ++i) {
        e.cr |= std::uint64_t{p[i] == '\r'} << i;
        e.lf |= std::uint64_t{p[i] == '\n'} << i;
    }
    return e;
}
// The same masks, sixteen bytes at a time where the processor can: Verify looks at the last bytes of every
// contents line, and this is what keeps the benchmark's line "verify 10000 files: go vs find" within its
// goal (read a byte at a time, the line ends cost it twice as much as the search it is measured against).
inline Ends ends(const char* p) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const auto mask = [](__m128i v, __m128i c, int part) {
        return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))} << (16 * part);
    };
    Ends e;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        e.cr |= mask(v, cr, part);
        e.lf |= mask(v, lf, part);
    }
    return e;
#else
    return ends_plain(p);
#endif
}
// The masks of the block of `text` at `from`: beyond its end, a copy filled up with zeros, which hold no line
// end, stands in for the bytes.
inline Ends ends_at(std::string_view text, std::size_t from) {
    if (text.size() - from >= kBlock) return ends(text.data() + from);
    char last[kBlock] = {};
    std::memcpy(last, text.data() + from, text.size() - from);
    return ends(last);
}

} // namespace line_ends

// The lines of a text one after another, read in a plain loop:
//     LineReader lines(text);
//     for (std::string_view line; lines.next(line);) ...
template <typename Char> class BasicLineReader {
public:
    using View = std::basic_string_view<Char>;

    explicit BasicLineReader(View text) : text_(text) {}

    // The next line, without its line end; false after the last.
    bool next(View& line) {
        const std::size_t end = next_end();
        if (end == text_.size()) {
            if (at_ == end) return false;
            line = text_.substr(at_);
            at_ = end;
            ended_ = false;
            return true;
        }
        line = text_.substr(at_, end - at_);
        at_ = end + 1;
        if (text_[end] == Char('\r') && at_ < text_.size() && text_[at_] == Char('\n')) ++at_;
        ended_ = true;
        return true;
    }
    // Whether the line last read ended with a line end (only the last line of a text may not).
    bool ended() const { return ended_; }
    // Whether the text ends with a CR, whose LF may begin the text that follows.
    bool ends_in_cr() const { return !text_.empty() && text_.back() == Char('\r'); }

private:
    // The first CR or LF from where the next line begins, or the text's size.
    std::size_t next_end() const {
        std::size_t end = at_;
        while (end < text_.size() && text_[end] != Char('\r') && text_[end] != Char('\n'))
            ++end;
        return end;
    }

    View text_;
    std::size_t at_ = 0; // where the next line begins
    bool ended_ = false;
};

using LineReader = BasicLineReader<char>;

// Splits a text that comes in pieces (a file read a block at a time) as the whole would be split: a CR at the
// end of one piece and a LF at the start of the next are one line end.
template <typename Char> class BasicLineSplitter {
public:
    using View = std::basic_string_view<Char>;

    // Calls `visit(part, ended)` for each line of `piece`, or the part of it that lies in `piece`: `ended`
    // tells that the line ends there. Only the last part of a piece may be a line not ended yet.
    template <typename Visit> void feed(View piece, Visit&& visit) {
        if (piece.empty()) return;
        if (after_cr_ && piece[0] == Char('\n')) piece.remove_prefix(1);
        BasicLineReader<Char> lines(piece);
        for (View line; lines.next(line);)
            visit(line, lines.ended());
        after_cr_ = lines.ends_in_cr();
    }

private:
    bool after_cr_ = false; // the last piece ended with a CR, whose LF may begin the next
};

using LineSplitter = BasicLineSplitter<char>;

// Calls `visit(line, ended)` for each line of `text`; `ended` is false for a last line without a line end.
template <typename Char, typename Visit> void split_lines(std::basic_string_view<Char> text, Visit&& visit) {
    BasicLineReader<Char> lines(text);
    for (std::basic_string_view<Char> line; lines.next(line);)
        visit(line, lines.ended());
}

// Calls `visit(line)` for each line of `text`, a byte text: a text that is not empty has at least one line.
template <typename Visit> void for_each_line(std::string_view text, Visit&& visit) {
    LineReader lines(text);
    for (std::string_view line; lines.next(line);)
        visit(line);
}

// Calls `visit(end)` for each line of `text` with the offset of its line end (the text's size for a last line
// without one): a pass over blocks of 64 bytes, one step for each line, for a walk that looks at the last
// bytes of each line only (Verify). Its plain reference is the LineReader above.
template <typename Visit> void for_each_line_end(std::string_view text, Visit&& visit) {
    const char* const base = text.data();
    const std::size_t n = text.size();
    bool after_cr = false; // the block before ended with a CR
    for (std::size_t at = 0; at < n; at += line_ends::kBlock) {
        const line_ends::Ends m = line_ends::ends_at(text, at);
        // Every CR ends a line, and every LF that follows no CR.
        for (std::uint64_t closing = m.cr | (m.lf & ~((m.cr << 1) | std::uint64_t{after_cr})); closing != 0;
             closing &= closing - 1)
            visit(at + static_cast<std::size_t>(std::countr_zero(closing)));
        after_cr = (m.cr >> 63) != 0;
    }
    // A last line without a line end.
    if (n != 0 && base[n - 1] != '\r' && base[n - 1] != '\n') visit(n);
}

} // namespace ktb
