#pragma once
// What the reader writes to the program that started it, on its standard output: the stream of
// core/scan/reader_stream.h, handed to the system a block at a time, and at once where the parent waits for a
// sign of life.
#include "core/scan/reader_stream.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ktb {

class Reply {
public:
    explicit Reply(int fd);
    ~Reply();
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    // One line of the walk and its entry.
    void entry(std::string_view line, const Entry& entry);
    // The entries sent so far.
    std::size_t entries() const { return entries_; }
    void record(const stream::RecordWriter& record);
    // A progress record, unless one went a moment ago: the parent's watch on the reader and the person's
    // view of the walk need no more. `hashed` is the bytes read so far for the hashes, when they are read.
    void progress(std::size_t lines, std::string_view folder, std::optional<std::uint64_t> hashed = {});
    void flush();

private:
    int fd_;
    std::string out_;
    std::size_t entries_ = 0;
    std::chrono::steady_clock::time_point last_progress_{};
};

} // namespace ktb
