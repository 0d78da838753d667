#pragma once
// An open output stream, such as the standard output, as a text device: UTF-8, each line ended as asked,
// written behind the caller by a thread of its own.
#include "core/base/text_device.h"
#include "core/base/write_behind.h"

#include <QString>
#include <memory>
#include <span>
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
    std::string_view line_end() const override { return writer_->line_end(); }
    void write_shaped(std::string_view shaped, const std::shared_ptr<const void>& keep) override {
        writer_->write_kept(shaped, keep);
    }
    // Writes what is left; the error names the stream and gives the system's reason.
    void close() override;

private:
    int fd_;
    QString name_;
    std::unique_ptr<WriteBehind> writer_;
};

// Writes all of `data` to `fd`, through interruptions and short writes; throws an error naming `name` with
// the system's reason.
void write_all(int fd, const QString& name, std::string_view data);
// The same for the parts one after the other.
void write_all(int fd, const QString& name, std::span<const std::string_view> parts);

} // namespace ktb
