#pragma once
// An open output stream, such as the standard output, as a text device: UTF-8, each line ended as asked,
// written behind the caller by a thread of its own.
#include "core/base/text_device.h"
#include "core/base/write_behind.h"

#include <QString>
#include <memory>
#include <string_view>

namespace ktb {

class StreamDevice final : public TextDevice {
public:
    // Writes to the file descriptor `fd`, which stays open; `name` stands for it in the error messages.
    StreamDevice(int fd, QString name, std::string_view line_end);
    // What was not written yet by close() is dropped.
    ~StreamDevice() override = default;
    StreamDevice(const StreamDevice&) = delete;
    StreamDevice& operator=(const StreamDevice&) = delete;

    using TextDevice::write_line;
    void write_line(std::string_view utf8) override;
    void write_lines(std::string_view prefix, std::string_view text) override;
    // Writes what is left; the error names the stream and gives the system's reason.
    void close() override;

private:
    void write_out(const char* data, std::size_t size);

    int fd_;
    QString name_;
    std::unique_ptr<WriteBehind> writer_;
};

// Writes all of `data` to `fd`, through interruptions and short writes; throws an error naming `name` with
// the system's reason.
void write_all(int fd, const QString& name, std::string_view data);

} // namespace ktb
