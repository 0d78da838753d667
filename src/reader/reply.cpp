/*
 * Gathers the header, entries and records in one buffer in call order, and writes it out once it
 * reaches a block, on a progress record, or at destruction.
 */
#include "reader/reply.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace ktb {

namespace {
constexpr std::size_t kBlock = 64 * 1024;
constexpr auto kProgressEvery = std::chrono::milliseconds(100);
} // namespace

Reply::Reply(int fd) : fd_(fd) {
    // The size is checked only after appending, so the buffer can pass one block before it is
    // flushed.
    out_.reserve(2 * kBlock);
    stream::put_header(out_);
}

Reply::~Reply() {
    flush();
}

void Reply::entry(std::string_view line, const Entry& entry) {
    stream::put_entry(out_, line, entry);
    ++entries_;
    if (out_.size() >= kBlock) flush();
}

void Reply::record(const stream::RecordWriter& record) {
    stream::put_record(out_, record);
    if (out_.size() >= kBlock) flush();
}

void Reply::progress(std::size_t lines, std::string_view folder, std::optional<std::uint64_t> hashed) {
    const auto now = std::chrono::steady_clock::now();
    // A call 40 ms after the last record sent is dropped, not postponed.
    if (now - last_progress_ < kProgressEvery) return;
    last_progress_ = now;
    stream::RecordWriter r(stream::Record::Progress);
    r.number(stream::Field::Lines, static_cast<std::int64_t>(lines)).text(stream::Field::Folder, folder);
    if (hashed) r.number(stream::Field::Bytes, static_cast<std::int64_t>(*hashed));
    stream::put_record(out_, r);
    flush();
}

// A parent that has gone away, or stopped listening, leaves nothing to do.
void Reply::flush() {
    std::size_t done = 0;
    while (done < out_.size()) {
        const ssize_t n = ::write(fd_, out_.data() + done, out_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // _Exit runs no destructors, so ~Reply does not try the failed descriptor again.
        if (n <= 0) std::_Exit(4);
        // A write may take only part, so the next starts where it stopped.
        done += static_cast<std::size_t>(n);
    }
    out_.clear();
}

} // namespace ktb
