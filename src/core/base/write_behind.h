#pragma once
// Lines written out behind the caller: the caller hands over a line, or a text whose lines each get a
// prefix; they are gathered into pieces, and a thread of its own hands each full piece to the sink, so that
// the system's writing of one piece runs while the next is gathered.
#include "core/base/work_behind.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace ktb {

class WriteBehind {
public:
    // `sink` takes each piece of the output, in order, in the writing thread. What it throws ends the
    // writing, and reaches the caller from a later call or from finish().
    using Sink = std::function<void(const char* data, std::size_t size)>;
    // Each line written ends with `line_end`, of one or two bytes: CR LF in a file, LF on a terminal.
    explicit WriteBehind(Sink sink, std::string_view line_end = "\r\n");
    // Stops the writing thread; what was not written yet is dropped.
    ~WriteBehind() = default;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The line and its line end.
    void write_line(std::string_view line);
    // Each line of `text` (text_lines.h) after `prefix`, each with its line end.
    void write_lines(std::string_view prefix, std::string_view text);
    // Waits until everything is written; throws what the sink threw.
    void finish();

    // What the writing thread takes: a piece of the output.
    struct Piece {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };

private:
    void put(std::string_view data);
    // write_lines() for a line end of one byte and a prefix of one, in one pass, when every line of `text`
    // ends with CR LF; false, with nothing written, for any other text or one longer than a piece.
    bool write_crlf_lines(char prefix, std::string_view text);
    // Hands the piece being filled over to the writing thread, and starts the next one.
    void hand_over();
    void start_piece();

    std::size_t eol_size_;
    char eol_[2];
    Piece* piece_ = nullptr; // the piece being filled
    WorkBehind<Piece> work_; // last: its thread stops before the rest goes
};

} // namespace ktb
