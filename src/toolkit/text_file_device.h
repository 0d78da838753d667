#pragma once
// A text file as a text device: UTF-8, lines ending in CR LF, TABs written as they are. It is written beside
// its name and put in place by close(), so a failure part way never leaves half a file under the name, and an
// older file of that name stays whole until then.
#include "toolkit/text_device.h"

#include <QSaveFile>
#include <string>

namespace ktb {

class TextFileDevice final : public TextDevice {
public:
    // Starts the file; the error names the file and gives the system's reason.
    explicit TextFileDevice(const QString& path);
    using TextDevice::write_line;
    void write_line(std::string_view utf8) override;
    void close() override;

private:
    void flush();
    [[noreturn]] void fail();

    QSaveFile file_;
    std::string
        pending_; // written in large pieces: one system call per line would cost more than the listing
};

} // namespace ktb
