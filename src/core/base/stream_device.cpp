#include "core/base/stream_device.h"

#include "core/texts/localized_error.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ktb {

void write_all(int fd, const QString& name, std::string_view data) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A short write is tried again: the call after it is the one that tells the cause (disk full, ...).
        if (n <= 0)
            throw LocalizedError(Msg::cannot_write, name,
                                 QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO)));
        done += static_cast<std::size_t>(n);
    }
}

StreamDevice::StreamDevice(int fd, QString name, std::string_view line_end)
    : fd_(fd), name_(std::move(name)),
      writer_(std::make_unique<WriteBehind>(
          [this](const char* data, std::size_t size) { write_out(data, size); }, line_end)) {}

void StreamDevice::write_line(std::string_view utf8) {
    writer_->write_line(utf8);
}

void StreamDevice::write_lines(std::string_view prefix, std::string_view text) {
    writer_->write_lines(prefix, text);
}

// In the writing thread, and from close() for the last piece.
void StreamDevice::write_out(const char* data, std::size_t size) {
    write_all(fd_, name_, std::string_view(data, size));
}

void StreamDevice::close() {
    writer_->finish();
}

} // namespace ktb
