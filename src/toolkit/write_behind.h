#pragma once
// Lines written out by a thread of their own: the caller hands over a line, or a text whose lines each get
// a prefix, and goes on while the other thread splits the texts into lines and writes them. A listing then
// costs about what reading the catalogue costs, not that plus the writing.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ktb {

class WriteBehind {
public:
    // `sink` takes each piece of the output, in order, in the writing thread; what it throws ends the
    // writing, and reaches the caller from a later call or from finish().
    using Sink = std::function<void(const char* data, std::size_t size)>;
    explicit WriteBehind(Sink sink);
    // Stops the writing thread; what was not written yet is dropped.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The line and a CR LF.
    void write_line(std::string_view line);
    // Each line of `text` (CR LF, CR or LF end a line; a final line end adds no line) after `prefix`, each
    // with a CR LF.
    void write_lines(std::string_view prefix, std::string_view text);
    // Waits until everything is written; throws what the sink threw.
    void finish();

private:
    void put(char kind, std::string_view prefix, std::string_view data);
    void hand_over();
    void run();
    void write_chunk(const std::string& chunk);
    void put_out(const char* data, std::size_t size);
    void flush();

    Sink sink_;
    std::string filling_; // the chunk the caller fills

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> full_;   // chunks waiting for the writer
    std::vector<std::string> spare_; // written chunks, kept for their memory
    bool ending_ = false;
    bool dropping_ = false;
    std::exception_ptr error_;

    // The writing thread's own: the output gathered for the next call of the sink.
    std::unique_ptr<char[]> out_;
    std::size_t used_ = 0;

    std::thread writer_;
};

} // namespace ktb
