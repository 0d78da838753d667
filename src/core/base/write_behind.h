#pragma once
// Lines written out by a thread of their own: the caller hands over a line, or a text whose lines each get
// a prefix, and goes on while the other thread splits the texts into lines and writes them. A listing then
// costs about what reading the catalogue costs, not that plus the writing.
#include "core/base/work_behind.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ktb {

class WriteBehind {
public:
    // `sink` takes each piece of the output, in order: in the writing thread, and the last piece from
    // finish(). What it throws ends the writing, and reaches the caller from a later call or from finish().
    using Sink = std::function<void(const char* data, std::size_t size)>;
    // Each line written ends with `line_end`, of one or two bytes: CR LF in a file, LF on a terminal.
    explicit WriteBehind(Sink sink, std::string_view line_end = "\r\n");
    // Stops the writing thread; what was not written yet is dropped.
    ~WriteBehind() = default;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The line and its line end.
    void write_line(std::string_view line);
    // Each line of `text` (CR LF, CR or LF end a line; a final line end adds no line) after `prefix`, each
    // with its line end.
    void write_lines(std::string_view prefix, std::string_view text);
    // Waits until everything is written; throws what the sink threw.
    void finish();

private:
    void put(char kind, std::string_view prefix, std::string_view data);
    void write_chunk(std::string_view chunk);
    void put_out(const char* data, std::size_t size);
    void flush();

    Sink sink_;
    std::string line_end_;
    // The output gathered for the next call of the sink: the writing thread's alone until it ends.
    std::unique_ptr<char[]> out_;
    std::size_t used_ = 0;
    WorkBehind work_; // last: its thread stops before the rest goes
};

} // namespace ktb
