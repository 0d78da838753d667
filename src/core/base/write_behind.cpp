#include "core/base/write_behind.h"

#include "core/base/text_lines.h"

#include <cstring>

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

void WriteBehind::write_lines(std::string_view prefix, std::string_view text) {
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
