/*
 * Packs the caller's lines into chunks and passes them through a bounded queue to one writing
 * thread, which splits them, adds prefixes and line ends, and gathers pieces for the sink. put()
 * fills filling_ without a lock, so the caller's side must be one thread at a time; hand_over()
 * and run() exchange chunks under mutex_, and emptied strings come back through spare_. out_ and
 * used_ belong to the writing thread. finish() must come last for complete output, since the
 * destructor drops the chunks still waiting.
 */
#include "toolkit/write_behind.h"

#include "toolkit/text_lines.h"

#include <cstdint>
#include <cstring>

namespace ktb {

namespace {

constexpr std::size_t kChunk = 256 << 10; // what the caller gathers before handing it over
constexpr std::size_t kQueued = 4;        // chunks that may wait: the caller waits beyond them
constexpr std::size_t kPiece = 256 << 10; // what the sink gets at a time
constexpr std::size_t kSlack = 16;        // room past a piece for the eight-byte copies

constexpr char kLine = 0;
constexpr char kLines = 1;

// Each piece handed over starts with its kind, the size of its prefix and the size of its text.
constexpr std::size_t kHeader = 1 + 4 + 8;

} // namespace

WriteBehind::WriteBehind(Sink sink)
    : sink_(std::move(sink)), out_(std::make_unique<char[]>(kPiece + kSlack)) {
    filling_.reserve(kChunk + 4096);
    // Started last: run() uses the mutex, the queue and out_, so they must all exist by now.
    writer_ = std::thread([this] { run(); });
}

WriteBehind::~WriteBehind() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        // Makes run() stop before its next chunk and skip the last flush; a chunk already being
        // written is still completed.
        dropping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
}

void WriteBehind::write_line(std::string_view line) {
    put(kLine, {}, line);
}

void WriteBehind::write_lines(std::string_view prefix, std::string_view text) {
    if (!text.empty()) put(kLines, prefix, text);
}

// An entry stays whole within one chunk, so write_chunk() needs no state between chunks. Prefix
// "ab" with a text of 3 bytes takes 13 + 2 + 3 = 18 bytes.
void WriteBehind::put(char kind, std::string_view prefix, std::string_view data) {
    char header[kHeader];
    const auto prefix_size = static_cast<std::uint32_t>(prefix.size());
    const std::uint64_t size = data.size();
    header[0] = kind;
    std::memcpy(header + 1, &prefix_size, 4);
    std::memcpy(header + 5, &size, 8);
    filling_.append(header, kHeader);
    filling_.append(prefix);
    filling_.append(data);
    if (filling_.size() >= kChunk) hand_over();
}

void WriteBehind::hand_over() {
    std::unique_lock lock(mutex_);
    // A failed writer takes no more chunks, so error_ must end this wait too, or the caller would
    // hang on a full queue.
    changed_.wait(lock, [&] { return full_.size() < kQueued || error_; });
    if (error_) std::rethrow_exception(error_);
    full_.push_back(std::move(filling_));
    filling_ = std::string();
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    // A spare string comes back with its old entries; clear() drops them and leaves its memory for
    // reuse.
    filling_.clear();
    changed_.notify_all();
}

void WriteBehind::finish() {
    // Already joined by an earlier call: there is nothing left to wait for.
    if (!writer_.joinable()) return;
    if (!filling_.empty()) hand_over();
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    writer_.join();
    // Read without the lock, which is sound only after join(). A failure in the last flush shows
    // up here.
    if (error_) std::rethrow_exception(error_);
}

void WriteBehind::run() {
    try {
        bool dropped = false;
        for (;;) {
            std::string chunk;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !full_.empty() || ending_; });
                dropped = dropping_;
                // ending_ alone does not stop the loop while chunks wait, so finish() gets them
                // all written.
                if (dropping_ || full_.empty()) break;
                chunk = std::move(full_.front());
                full_.pop_front();
            }
            // Wakes a caller waiting for room before the slow writing starts, not after it.
            changed_.notify_all();
            write_chunk(chunk);
            const std::lock_guard lock(mutex_);
            spare_.push_back(std::move(chunk));
        }
        if (!dropped) flush();
    } catch (...) {
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
        full_.clear();
    }
    changed_.notify_all();
}

void WriteBehind::put_out(const char* data, std::size_t size) {
    // used_ stays at or below kPiece, so this subtraction cannot wrap.
    if (kPiece - used_ < size) {
        flush();
        // Too large to gather: it goes straight to the sink, in order because the flush came
        // first.
        if (size > kPiece) {
            sink_(data, size);
            return;
        }
    }
    std::memcpy(out_.get() + used_, data, size);
    used_ += size;
}

void WriteBehind::flush() {
    if (used_ > 0) sink_(out_.get(), used_);
    used_ = 0;
}

void WriteBehind::write_chunk(const std::string& chunk) {
    const char* at = chunk.data();
    const char* const chunk_end = at + chunk.size();
    while (at < chunk_end) {
        std::uint32_t prefix_size;
        std::uint64_t size;
        std::memcpy(&prefix_size, at + 1, 4);
        std::memcpy(&size, at + 5, 8);
        const std::string_view prefix(at + kHeader, prefix_size);
        const char* p = prefix.data() + prefix.size();
        const char* const end = p + size;
        const char kind = *at;
        at = end;
        if (kind == kLine) {
            put_out(p, size);
            put_out("\r\n", 2);
            continue;
        }
        while (p < end) {
            // Most lines are short: each is copied eight bytes at a time while its end is looked for, into
            // the slack past the gathered output, and only the bytes before the end count.
            if (kPiece - used_ < prefix.size() + 2 + static_cast<std::size_t>(end - p)) {
                // Near the end of a piece, or in a long text: the line is measured first.
                const char* stop = next_line_end(p, end);
                const auto length = static_cast<std::size_t>(stop - p);
                // Keeps a line in one piece where it fits; a longer one is left to put_out().
                if (kPiece - used_ < prefix.size() + 2 + length) flush();
                put_out(prefix.data(), prefix.size());
                put_out(p, length);
                put_out("\r\n", 2);
                if (stop == end) break;
                p = after_line_end(stop, end);
                continue;
            }
            // The prefix, all the remaining text and one CR LF fit here, so the copying below
            // needs no further checks.
            char* out = out_.get() + used_;
            std::memcpy(out, prefix.data(), prefix.size());
            out += prefix.size();
            std::uint64_t mask = 0;
            for (; end - p >= 8; p += 8, out += 8) {
                const std::uint64_t word = read_word(p);
                std::memcpy(out, p, 8);
                // Leaves before p and out advance, so the position found counts from the start of
                // this word.
                if ((mask = line_end_mask(word)) != 0) break;
            }
            const char* stop;
            if (mask != 0) {
                // With "abc" before a CR in the word, n is 3: out moves on by 3, and the CR LF
                // below overwrites the surplus bytes.
                const int n = first_marked(mask);
                stop = p + n;
                out += n;
            } else {
                // At most seven bytes are left, and reading a whole word would pass the end.
                stop = p;
                while (stop < end && *stop != '\n' && *stop != '\r')
                    *out++ = *stop++;
            }
            std::memcpy(out, "\r\n", 2);
            used_ = static_cast<std::size_t>(out + 2 - out_.get());
            if (stop == end) break;
            p = after_line_end(stop, end);
        }
    }
}

} // namespace ktb
