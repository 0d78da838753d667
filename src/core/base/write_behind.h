#pragma once
// Lines written out behind the caller: the caller hands over a line, or a text whose lines each get a
// prefix; they are gathered into pieces, and a work of its own (BackgroundWork) hands each full piece to the
// sink, so that the system's writing of one piece runs while the next is gathered. The pieces go over
// through a BoundedQueue: a caller far ahead of the writing waits.
#include "core/base/background_work.h"
#include "core/base/bounded_queue.h"
#include "core/base/byte_buffer.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace ktb {

// Appends to `out` each line of `text` (text_lines.h) after `prefix`, each with `line_end`: the bytes that
// WriteBehind::write_lines() writes for them, made in one go where a caller hands them over whole.
void append_lines(ByteBuffer& out, std::string_view prefix, std::string_view text, std::string_view line_end);

class WriteBehind {
public:
    // `sink` takes each piece of the output, in order, in the writing work. What it throws ends the
    // writing, and reaches the caller from a later call or from finish().
    using Sink = std::function<void(std::span<const std::string_view> parts)>;
    // Each line written ends with `line_end`, of one or two bytes: CR LF in a file, LF on a terminal.
    explicit WriteBehind(Sink sink, std::string_view line_end = "\r\n");
    // Stops the writing; what was not written yet is dropped.
    ~WriteBehind() = default;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The line and its line end.
    void write_line(std::string_view line);
    // Each line of `text` (text_lines.h) after `prefix`, each with its line end.
    void write_lines(std::string_view prefix, std::string_view text);
    // Bytes as they are: lines that append_lines() made with this writer's line end.
    void write_shaped(std::string_view shaped) { put(shaped); }
    // The same, not copied here: `keep` holds them in place until the writing work has written them. The
    // benchmark's line "ktb list --detailed vs sqlite3 dump" needs it: copying every contents, the plain
    // way (write_shaped()), takes it from 1.2 to 1.6 times its reference.
    void write_kept(std::string_view shaped, std::shared_ptr<const void> keep);
    std::string_view line_end() const { return {eol_, eol_size_}; }
    // Waits until everything is written; throws what the sink threw.
    void finish();

    // What the writing work takes: a piece of the output, its own bytes with others held in place between
    // them.
    struct Piece {
        struct Kept {
            std::size_t at; // after this many of the piece's own bytes
            std::string_view bytes;
            std::shared_ptr<const void> keep;
        };
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::vector<Kept> kept;
        std::size_t kept_size = 0;
    };

private:
    void put(std::string_view data);
    // write_lines() for a line end of one byte and a prefix of one, in one pass, when every line of `text`
    // ends with CR LF; false, with nothing written, for any other text or one longer than a piece.
    bool write_crlf_lines(char prefix, std::string_view text);
    // Hands the piece being filled over to the writing work, and starts the next one.
    void hand_over();
    void fresh_piece();
    // Waits for the writing work to end, which takes no more pieces once it has failed; throws what it
    // threw, now and at every later call.
    void rethrow_failure();
    // The writing work: each piece's bytes in their order, to the sink.
    void write_out(const Sink& sink, BackgroundWork<>::Out& out);

    std::size_t eol_size_;
    char eol_[2];
    Piece piece_;                   // the piece being filled
    std::vector<Piece> spare_here_; // pieces written, taken back for their memory
    BoundedQueue<Piece> full_;      // pieces to write, in order
    BoundedQueue<Piece> spare_;     // pieces written, on their way back
    std::exception_ptr failure_;    // what the writing threw
    BackgroundWork<> writer_;       // last: it stops before the rest goes
};

} // namespace ktb
