#include "core/base/write_behind.h"

#include "core/base/text_lines.h"

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ktb {

namespace {

constexpr std::size_t kPiece = 256 << 10; // what the sink gets at a time
constexpr std::size_t kQueued = 4;        // full pieces that may wait: beyond them the caller waits
// Every piece there can be at once: those waiting, the one the sink writes and the one being filled.
constexpr std::size_t kPieces = kQueued + 2;

// Copies the `size` bytes at `in` to `out` with every CR made `cr_to` and every LF made `lf_to`; true when
// every LF follows a CR and every CR but a last one is followed by a LF, that is when each line of the text
// ends with CR LF (or, for the last, a CR alone or nothing).
bool copy_crlf_mapped(char* out, const char* in, std::size_t size, char cr_to, char lf_to) {
    std::size_t i = 0;
    unsigned after_cr = 0; // the byte before was a CR
    unsigned wrong = 0;    // a line end was not a CR LF
#ifdef __SSE2__
    // Every contents byte of `ktb list --detailed` passes here: sixteen at a time, as the benchmark's line
    // "ktb list --detailed vs sqlite3 dump" needs (with the byte loop below alone, the plain way, it takes
    // 3.6 times its reference, for a goal of 1.2).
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
    for_each_line(text, [&](std::string_view line) {
        out.append(prefix);
        out.append(line);
        out.append(line_end);
    });
}

WriteBehind::WriteBehind(Sink sink, std::string_view line_end)
    : eol_size_(line_end.size()), eol_{line_end[0], line_end.size() > 1 ? line_end[1] : '\0'}, full_(kQueued),
      spare_(kPieces) {
    fresh_piece();
    writer_.start([this, sink = std::move(sink)](BackgroundWork<>::Out& out) { write_out(sink, out); });
}

void WriteBehind::write_out(const Sink& sink, BackgroundWork<>::Out& out) {
    // However the writing ends, the caller is told at once: it no longer waits for room, nor fills more.
    struct Closing {
        BoundedQueue<Piece>& queue;
        ~Closing() { queue.close(); }
    } closing{full_};
    std::vector<std::string_view> parts;
    for (Piece piece; full_.pop(piece, out.stop_token());) {
        // The piece's own bytes around the ones it holds in place, handed to the sink together.
        parts.clear();
        std::size_t from = 0;
        for (const Piece::Kept& k : piece.kept) {
            parts.emplace_back(piece.bytes.get() + from, k.at - from);
            parts.push_back(k.bytes);
            from = k.at;
        }
        parts.emplace_back(piece.bytes.get() + from, piece.size - from);
        sink(parts);
        // What the piece held in place may go now; its memory serves again.
        piece.kept.clear();
        if (!spare_.push(std::move(piece), out.stop_token())) return;
    }
}

void WriteBehind::fresh_piece() {
    if (spare_here_.empty()) spare_.take_all(spare_here_, false);
    if (spare_here_.empty()) {
        piece_ = Piece{};
        piece_.bytes = std::make_unique_for_overwrite<char[]>(kPiece);
    } else {
        piece_ = std::move(spare_here_.back());
        spare_here_.pop_back();
    }
    piece_.size = 0;
    piece_.kept.clear();
    piece_.kept_size = 0;
}

void WriteBehind::hand_over() {
    if (piece_.size == 0 && piece_.kept.empty()) return;
    if (!full_.push(std::move(piece_))) rethrow_failure();
    fresh_piece();
}

void WriteBehind::write_kept(std::string_view shaped, std::shared_ptr<const void> keep) {
    // A short text costs less to copy than to hold.
    constexpr std::size_t kCopied = 256;
    if (shaped.size() < kCopied || !keep) {
        put(shaped);
        return;
    }
    piece_.kept.push_back(Piece::Kept{piece_.size, shaped, std::move(keep)});
    piece_.kept_size += shaped.size();
    // A piece holds a bounded amount in place, so the pieces waiting hold little memory.
    if (piece_.kept_size >= 4 * kPiece || piece_.kept.size() >= 4096) hand_over();
}

void WriteBehind::rethrow_failure() {
    if (writer_.running()) {
        try {
            writer_.finish();
        } catch (...) {
            failure_ = std::current_exception();
        }
    }
    if (failure_) std::rethrow_exception(failure_);
}

void WriteBehind::finish() {
    hand_over();
    full_.close();
    rethrow_failure();
}

void WriteBehind::put(std::string_view data) {
    while (!data.empty()) {
        if (piece_.size == kPiece) hand_over();
        const std::size_t part = std::min(data.size(), kPiece - piece_.size);
        std::memcpy(piece_.bytes.get() + piece_.size, data.data(), part);
        piece_.size += part;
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
    if (room > kPiece) return false;
    if (kPiece - piece_.size < room) hand_over();
    const std::size_t written = put_crlf_lines(piece_.bytes.get() + piece_.size, prefix, text, eol_[0]);
    piece_.size += written;
    return written != 0;
}

void WriteBehind::write_lines(std::string_view prefix, std::string_view text) {
    if (text.empty()) return;
    // Contents lines end in CR LF: written with a line end of one byte after a prefix of one, a text keeps
    // its length, each CR becoming the line end and each LF the next line's prefix, in one pass over it.
    // "ktb list --detailed vs sqlite3 dump" needs it: line by line, the plain way below and the reference
    // of the tests, it takes 2.3 times its reference.
    if (prefix.size() == 1 && eol_size_ == 1 && write_crlf_lines(prefix[0], text)) return;
    for_each_line(text, [&](std::string_view line) {
        put(prefix);
        write_line(line);
    });
}

} // namespace ktb
