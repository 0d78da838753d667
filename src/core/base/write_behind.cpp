#include "core/base/write_behind.h"

#include "core/base/text_lines.h"

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

// The state of copy_crlf_mapped() from one block to the next.
struct CrLfCheck {
    unsigned after_cr = 0; // the byte before was a CR
    unsigned wrong = 0;    // a line end was not a CR LF
};

#if defined(__x86_64__) && defined(__GNUC__)
// copy_crlf_mapped() thirty-two bytes at a time, for the processors that can; returns the bytes done.
__attribute__((target("avx2"))) std::size_t copy_crlf_mapped_wide(char* out, const char* in, std::size_t size,
                                                                  char cr_to, char lf_to, CrLfCheck& check) {
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    const __m256i cr_flip = _mm256_set1_epi8(static_cast<char>('\r' ^ cr_to));
    const __m256i lf_flip = _mm256_set1_epi8(static_cast<char>('\n' ^ lf_to));
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i is_cr = _mm256_cmpeq_epi8(v, cr), is_lf = _mm256_cmpeq_epi8(v, lf);
        const __m256i mapped = _mm256_xor_si256(
            v, _mm256_or_si256(_mm256_and_si256(is_cr, cr_flip), _mm256_and_si256(is_lf, lf_flip)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mapped);
        const auto crs = static_cast<std::uint32_t>(_mm256_movemask_epi8(is_cr));
        const auto lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(is_lf));
        check.wrong |= lfs ^ ((crs << 1) | check.after_cr);
        check.after_cr = crs >> 31;
    }
    return i;
}
#endif

// Copies the `size` bytes at `in` to `out` with every CR made `cr_to` and every LF made `lf_to`; true when
// every LF follows a CR and every CR but a last one is followed by a LF, that is when each line of the text
// ends with CR LF (or, for the last, a CR alone or nothing).
bool copy_crlf_mapped(char* out, const char* in, std::size_t size, char cr_to, char lf_to) {
    std::size_t i = 0;
    CrLfCheck check;
#if defined(__x86_64__) && defined(__GNUC__)
    // Every contents byte of a listing passes here: twice as many at a time where the processor can.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) i = copy_crlf_mapped_wide(out, in, size, cr_to, lf_to, check);
#endif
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
        check.wrong |= lfs ^ (((crs << 1) | check.after_cr) & 0xFFFFu);
        check.after_cr = crs >> 15;
    }
#endif
    for (; i < size; ++i) {
        const char c = in[i];
        const unsigned is_cr = c == '\r', is_lf = c == '\n';
        out[i] = is_cr ? cr_to : is_lf ? lf_to : c;
        check.wrong |= is_lf ^ check.after_cr;
        check.after_cr = is_cr;
    }
    return check.wrong == 0;
}

// Each line of `text` after the one-byte `prefix` and with the one-byte line end `eol`, at `out`, which has
// room for the text and two bytes more: a text keeps its length, each CR becoming the line end and each LF
// the next line's prefix, in one pass over it. The bytes written; none when a line ends other than in CR LF.
std::size_t put_crlf_lines(char* out, char prefix, std::string_view text, char eol) {
    out[0] = prefix;
    if (!copy_crlf_mapped(out + 1, text.data(), text.size(), eol, prefix)) return 0;
    // The prefix that the last CR LF put after the text begins no line; a text whose last line has no line
    // end gets one.
    std::size_t written = 1 + text.size();
    if (text.ends_with("\r\n"))
        --written;
    else if (text.back() != '\r')
        out[written++] = eol;
    return written;
}

// A line of a text that ends at `text_end`, after a prefix of at most kShortPrefix bytes and with a line end
// of at most two, at `out`, which has kSlack bytes of room beyond them; returns where it ends. Most lines are
// short: each goes in with copies of fixed sizes, which cost no call, and what follows writes over the bytes
// copied past a line's end, which the text holds too.
struct ShortCopies {
    char prefix[kShortPrefix] = {};
    std::size_t prefix_size;
    char eol[2];
    std::size_t eol_size;
    ShortCopies(std::string_view prefix_text, std::string_view line_end)
        : prefix_size(prefix_text.size()), eol{line_end[0], line_end.size() > 1 ? line_end[1] : '\0'},
          eol_size(line_end.size()) {
        std::memcpy(prefix, prefix_text.data(), prefix_size);
    }
    char* put(char* out, std::string_view line, const char* text_end) const {
        std::memcpy(out, prefix, kShortPrefix);
        out += prefix_size;
        if (line.size() <= kShortLine && static_cast<std::size_t>(text_end - line.data()) >= kShortLine)
            std::memcpy(out, line.data(), kShortLine);
        else
            std::memcpy(out, line.data(), line.size());
        out += line.size();
        std::memcpy(out, eol, sizeof eol);
        return out + eol_size;
    }
};

} // namespace

void append_lines(ByteBuffer& out, std::string_view prefix, std::string_view text,
                  std::string_view line_end) {
    if (text.empty()) return;
    if (prefix.size() == 1 && line_end.size() == 1) {
        if (const std::size_t n = put_crlf_lines(out.room(text.size() + 2), prefix[0], text, line_end[0])) {
            out.added(n);
            return;
        }
    }
    if (prefix.size() > kShortPrefix || line_end.size() > 2) {
        for_each_line(text, [&](std::string_view line) {
            out.append(prefix);
            out.append(line);
            out.append(line_end);
        });
        return;
    }
    const ShortCopies copies(prefix, line_end);
    const char* const text_end = text.data() + text.size();
    LineReader lines(text);
    for (std::string_view line; lines.next(line);) {
        char* const to = out.room(kSlack + line.size() + 2);
        out.added(static_cast<std::size_t>(copies.put(to, line, text_end) - to));
    }
}

WriteBehind::WriteBehind(Sink sink, std::string_view line_end)
    : eol_size_(line_end.size()), eol_{line_end[0], line_end.size() > 1 ? line_end[1] : '\0'},
      sink_(std::move(sink)), work_([this](Piece& piece) { write_out(piece); }, kPieces) {
    start_piece();
}

void WriteBehind::write_out(Piece& piece) {
    // The piece's own bytes around the ones it holds in place, handed to the sink together.
    parts_.clear();
    std::size_t from = 0;
    for (const Piece::Kept& k : piece.kept) {
        parts_.emplace_back(piece.bytes.get() + from, k.at - from);
        parts_.push_back(k.bytes);
        from = k.at;
    }
    parts_.emplace_back(piece.bytes.get() + from, piece.size - from);
    sink_(parts_);
    // What the piece held in place may go now.
    piece.kept.clear();
}

void WriteBehind::start_piece() {
    piece_ = &work_.next();
    if (!piece_->bytes) piece_->bytes = std::make_unique_for_overwrite<char[]>(kPiece + kSlack);
    piece_->size = 0;
    piece_->kept.clear();
    piece_->kept_size = 0;
}

void WriteBehind::hand_over() {
    if (piece_->size == 0 && piece_->kept.empty()) return;
    work_.added(piece_->size);
    start_piece();
}

void WriteBehind::write_kept(std::string_view shaped, std::shared_ptr<const void> keep) {
    // A short text costs less to copy than to hold.
    constexpr std::size_t kCopied = 256;
    if (shaped.size() < kCopied || !keep) {
        put(shaped);
        return;
    }
    piece_->kept.push_back(Piece::Kept{piece_->size, shaped, std::move(keep)});
    piece_->kept_size += shaped.size();
    // A piece holds a bounded amount in place, so the pieces waiting hold little memory.
    if (piece_->kept_size >= 4 * kPiece || piece_->kept.size() >= 4096) hand_over();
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
    // The prefix, the text, and a line end for a last line without one.
    const std::size_t room = text.size() + 2;
    if (room + kSlack > kPiece) return false;
    if (kPiece - piece_->size < room + kSlack) hand_over();
    const std::size_t written = put_crlf_lines(piece_->bytes.get() + piece_->size, prefix, text, eol_[0]);
    piece_->size += written;
    return written != 0;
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
    // The loop keeps its state in locals, which the copies through `out` cannot touch.
    const ShortCopies copies(prefix, std::string_view(eol_, eol_size_));
    const char* const text_end = text.data() + text.size();
    char* piece = piece_->bytes.get();
    char* out = piece + piece_->size;
    LineReader lines(text);
    for (std::string_view line; lines.next(line);) {
        const std::size_t size = prefix.size() + line.size() + eol_size_;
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
        out = copies.put(out, line, text_end);
    }
    piece_->size = static_cast<std::size_t>(out - piece);
}

} // namespace ktb
