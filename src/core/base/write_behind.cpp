#include "core/base/write_behind.h"

#include "core/base/text_lines.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ktb {

namespace {

constexpr std::size_t kPiece = 256 << 10; // what the sink gets at a time
// Short lines and prefixes are copied a fixed number of bytes at a time, which costs no call; a piece has
// room past its end for the bytes copied beyond them.
constexpr std::size_t kShortLine = 64;
constexpr std::size_t kShortPrefix = 16;
constexpr std::size_t kSlack = kShortLine + kShortPrefix;

// One full piece goes over at a time; a few may wait, and each keeps its memory for the pieces after it.
constexpr WorkLimits kPieces{kPiece, 1, 4, kPiece + kSlack};

// Copies the `size` bytes at `in` to `out` with every CR made `cr_to` and every LF made `lf_to`; true when
// every LF follows a CR and every CR but a last one is followed by a LF, that is when each line of the text
// ends with CR LF (or, for the last, a CR alone or nothing).
bool copy_crlf_mapped(char* out, const char* in, std::size_t size, char cr_to, char lf_to) {
    std::size_t i = 0;
    unsigned after_cr = 0; // the byte before was a CR
    unsigned wrong = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i cr_flip = _mm_set1_epi8(static_cast<char>('\r' ^ cr_to));
    const __m128i lf_flip = _mm_set1_epi8(static_cast<char>('\n' ^ lf_to));
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i is_cr = _mm_cmpeq_epi8(v, cr), is_lf = _mm_cmpeq_epi8(v, lf);
        const __m128i mapped =
            _mm_xor_si128(v, _mm_or_si128(_mm_and_si128(is_cr, cr_flip), _mm_and_si128(is_lf, lf_flip)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mapped);
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(is_cr));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(is_lf));
        wrong |= lfs ^ (((crs << 1) | after_cr) & 0xFFFFu);
        after_cr = crs >> 15;
    }
#endif
    for (; i < size; ++i) {
        const char c = in[i];
        const unsigned is_cr = c == '\r', is_lf = c == '\n';
        out[i] = is_cr ? cr_to : is_lf ? lf_to : c;
        wrong |= is_lf ^ after_cr;
        after_cr = is_cr;
    }
    return wrong == 0;
}

} // namespace

WriteBehind::WriteBehind(Sink sink, std::string_view line_end)
    : eol_size_(line_end.size()), eol_{line_end[0], line_end.size() > 1 ? line_end[1] : '\0'},
      work_([sink = std::move(sink)](Piece& piece) { sink(piece.bytes.get(), piece.size); }, kPieces) {
    start_piece();
}

void WriteBehind::start_piece() {
    piece_ = &work_.next();
    if (!piece_->bytes) piece_->bytes = std::make_unique<char[]>(kPiece + kSlack);
    piece_->size = 0;
}

void WriteBehind::hand_over() {
    if (piece_->size == 0) return;
    work_.added(piece_->size);
    start_piece();
}

void WriteBehind::finish() {
    hand_over();
    work_.finish();
}

void WriteBehind::put(std::string_view data) {
    while (!data.empty()) {
        if (piece_->size == kPiece) hand_over();
        const std::size_t part = std::min(data.size(), kPiece - piece_->size);
        std::memcpy(piece_->bytes.get() + piece_->size, data.data(), part);
        piece_->size += part;
        data.remove_prefix(part);
    }
}

void WriteBehind::write_line(std::string_view line) {
    put(line);
    put(std::string_view(eol_, eol_size_));
}

bool WriteBehind::write_crlf_lines(char prefix, std::string_view text) {
    const std::size_t size = text.size();
    // The prefix, the text, and a line end for a last line without one.
    const std::size_t room = size + 2;
    if (room + kSlack > kPiece) return false;
    if (kPiece - piece_->size < room + kSlack) hand_over();
    char* const out = piece_->bytes.get() + piece_->size;
    out[0] = prefix;
    if (!copy_crlf_mapped(out + 1, text.data(), size, eol_[0], prefix)) return false;
    // The prefix that the last CR LF put after the text begins no line; a text whose last line has no line
    // end gets one.
    std::size_t written = 1 + size;
    if (text.ends_with("\r\n"))
        --written;
    else if (text.back() != '\r')
        out[written++] = eol_[0];
    piece_->size += written;
    return true;
}

void WriteBehind::write_lines(std::string_view prefix, std::string_view text) {
    if (text.empty()) return;
    // Contents lines end in CR LF: written with a line end of one byte after a prefix of one, a text keeps
    // its length, each CR becoming the line end and each LF the next line's prefix, in one pass over it.
    if (prefix.size() == 1 && eol_size_ == 1 && write_crlf_lines(prefix[0], text)) return;
    if (prefix.size() > kShortPrefix) {
        for_each_line(text, [&](std::string_view line) {
            put(prefix);
            write_line(line);
        });
        return;
    }
    // Most lines are short: each goes in with copies of fixed sizes, which cost no call. The loop keeps its
    // state in locals, which the copies through `out` cannot touch.
    const char* const text_end = text.data() + text.size();
    const std::size_t prefix_size = prefix.size();
    const std::size_t eol_size = eol_size_;
    char short_prefix[kShortPrefix] = {};
    std::memcpy(short_prefix, prefix.data(), prefix_size);
    char* piece = piece_->bytes.get();
    char* out = piece + piece_->size;
    LineReader lines(text);
    for (std::string_view line; lines.next(line);) {
        const std::size_t size = prefix_size + line.size() + eol_size;
        if (static_cast<std::size_t>(piece + kPiece - out) < size + kSlack) {
            piece_->size = static_cast<std::size_t>(out - piece);
            if (size + kSlack > kPiece) {
                put(prefix);
                write_line(line);
            } else {
                hand_over();
            }
            piece = piece_->bytes.get();
            out = piece + piece_->size;
            if (size + kSlack > kPiece) continue;
        }
        std::memcpy(out, short_prefix, kShortPrefix);
        out += prefix_size;
        // A short line is copied with the bytes after it, which the text holds too, and which what follows
        // writes over.
        if (line.size() <= kShortLine && static_cast<std::size_t>(text_end - line.data()) >= kShortLine)
            std::memcpy(out, line.data(), kShortLine);
        else
            std::memcpy(out, line.data(), line.size());
        out += line.size();
        std::memcpy(out, eol_, sizeof eol_);
        out += eol_size;
    }
    piece_->size = static_cast<std::size_t>(out - piece);
}

} // namespace ktb
