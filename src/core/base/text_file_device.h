#pragma once
// A text file as a text device: UTF-8, lines ending in CR LF, TABs written as they are. It is written beside
// its name and renamed over it by close(), so a failure part way never leaves half a file under the name, and
// an older file of that name stays whole until then.
#include "core/base/text_device.h"
#include "core/base/write_behind.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

namespace ktb {

class TextFileDevice final : public TextDevice {
public:
    // Starts the file; the error names the file and gives the system's reason.
    explicit TextFileDevice(const QString& path);
    // A file that was not closed is removed, and the name keeps what it held.
    ~TextFileDevice() override;
    TextFileDevice(const TextFileDevice&) = delete;
    TextFileDevice& operator=(const TextFileDevice&) = delete;

    using TextDevice::write_line;
    void write_line(std::string_view utf8) override;
    void write_lines(std::string_view prefix, std::string_view text) override;
    void close() override;

private:
    void write_out(const char* data, std::size_t size);
    [[noreturn]] void fail(int error) const;

    QString path_;     // the name as chosen, for the messages
    QByteArray final_; // where the file goes: the chosen name, or the file it links to
    QByteArray temp_;  // the file being written, beside it
    int fd_ = -1;
    std::unique_ptr<WriteBehind> writer_; // stopped before the file is closed
};

} // namespace ktb
