#include "core/base/write_behind.h"

#include "core/base/text_lines.h"

#include <cstdint>
#include <cstring>

namespace ktb {

namespace {

constexpr std::size_t kPiece = 256 << 10; // what the sink gets at a time

constexpr char kLine = 0;
constexpr char kLines = 1;

// Each piece handed over starts with its kind, the size of its prefix and the size of its text.
constexpr std::size_t kHeader = 1 + 4 + 8;

} // namespace

WriteBehind::WriteBehind(Sink sink, std::string_view line_end)
    : sink_(std::move(sink)), line_end_(line_end), out_(std::make_unique<char[]>(kPiece)),
      work_([this](std::string_view chunk) { write_chunk(chunk); }) {}

void WriteBehind::write_line(std::string_view line) {
    put(kLine, {}, line);
}

void WriteBehind::write_lines(std::string_view prefix, std::string_view text) {
    if (!text.empty()) put(kLines, prefix, text);
}

void WriteBehind::put(char kind, std::string_view prefix, std::string_view data) {
    char header[kHeader];
    const auto prefix_size = static_cast<std::uint32_t>(prefix.size());
    const std::uint64_t size = data.size();
    header[0] = kind;
    std::memcpy(header + 1, &prefix_size, 4);
    std::memcpy(header + 5, &size, 8);
    std::string& chunk = work_.chunk();
    chunk.append(header, kHeader);
    chunk.append(prefix);
    chunk.append(data);
    work_.added();
}

void WriteBehind::finish() {
    work_.finish();
    // The writing thread has ended: what it gathered last goes out from here.
    flush();
}

void WriteBehind::put_out(const char* data, std::size_t size) {
    if (kPiece - used_ < size) {
        flush();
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

void WriteBehind::write_chunk(std::string_view chunk) {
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
        const std::size_t eol = line_end_.size();
        if (kind == kLine) {
            put_out(p, size);
            put_out(line_end_.data(), eol);
            continue;
        }
        while (p < end) {
            if (kPiece - used_ < prefix.size() + eol + static_cast<std::size_t>(end - p)) {
                // Near the end of a piece, or in a long text: the line is measured first.
                const char* stop = next_line_end(p, end);
                const auto length = static_cast<std::size_t>(stop - p);
                if (kPiece - used_ < prefix.size() + eol + length) flush();
                put_out(prefix.data(), prefix.size());
                put_out(p, length);
                put_out(line_end_.data(), eol);
                if (stop == end) break;
                p = after_line_end(stop, end);
                continue;
            }
            // Most lines are short: each is copied sixteen bytes at a time while its end is looked for, and
            // only the bytes before the end count; the room for the rest of the text is there.
            char* out = out_.get() + used_;
            std::memcpy(out, prefix.data(), prefix.size());
            out += prefix.size();
            int found = 16;
            for (; end - p >= 16; p += 16, out += 16) {
                std::memcpy(out, p, 16);
                if ((found = first_line_end16(p)) < 16) break;
            }
            const char* stop;
            if (found < 16) {
                stop = p + found;
                out += found;
            } else {
                stop = p;
                while (stop < end && *stop != '\n' && *stop != '\r')
                    *out++ = *stop++;
            }
            // One or two bytes stored one by one: a copy of a size known only at run time costs a call a
            // line.
            out[0] = line_end_[0];
            if (eol == 2) out[1] = line_end_[1];
            used_ = static_cast<std::size_t>(out + eol - out_.get());
            if (stop == end) break;
            p = after_line_end(stop, end);
        }
    }
}

} // namespace ktb
