/*
 * Hands text to a WriteBehind, whose callback sends each batch to the descriptor through
 * write_all(), where a failed write becomes a localized error.
 */
#include "core/base/stream_device.h"

#include "core/base/write_parts.h"
#include "core/texts/localized_error.h"

#include <cerrno>
#include <cstring>

namespace ktb {

void write_all(int fd, const QString& name, std::span<const std::string_view> parts) {
    // write_parts returns 0 on success, otherwise the system's error number.
    if (const int error = write_parts(fd, parts))
        throw LocalizedError(Msg::cannot_write, name, QString::fromLocal8Bit(std::strerror(error)));
}

void write_all(int fd, const QString& name, std::string_view data) {
    write_all(fd, name, std::span<const std::string_view>(&data, 1));
}

// The callback captures this, so the object must stay at its address. writer_ is declared last,
// hence built after fd_ and name_ and destroyed before them.
StreamDevice::StreamDevice(int fd, QString name, std::string_view line_end)
    : fd_(fd), name_(std::move(name)),
      writer_(std::make_unique<WriteBehind>(
          [this](std::span<const std::string_view> parts) { write_all(fd_, name_, parts); }, line_end)) {}

void StreamDevice::write_line(std::string_view utf8) {
    writer_->write_line(utf8);
}

void StreamDevice::write_lines(std::string_view prefix, std::string_view text) {
    writer_->write_lines(prefix, text);
}

void StreamDevice::close() {
    writer_->finish();
}

} // namespace ktb
