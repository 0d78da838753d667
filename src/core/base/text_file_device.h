#pragma once
// A text file as a text device: UTF-8, lines ending in CR LF, TABs written as they are. The file takes its
// name only when close() is done (ReplacingFile): a failure part way, or the program killed, never leaves
// half a file under the name nor anything beside it, and an older file of that name stays whole until then.
#include "core/base/replacing_file.h"
#include "core/base/text_device.h"
#include "core/base/write_behind.h"

#include <QString>
#include <memory>
#include <optional>

namespace ktb {

class TextFileDevice final : public TextDevice {
public:
    // Starts the file; the error names the file and gives the system's reason.
    explicit TextFileDevice(const QString& path);
    // A file that was not closed is dropped, and the name keeps what it held.
    ~TextFileDevice() override;
    TextFileDevice(const TextFileDevice&) = delete;
    TextFileDevice& operator=(const TextFileDevice&) = delete;

    using TextDevice::write_line;
    void write_line(std::string_view utf8) override;
    void write_lines(std::string_view prefix, std::string_view text) override;
    std::string_view line_end() const override { return writer_->line_end(); }
    void write_shaped(std::string_view shaped, const std::shared_ptr<const void>& keep) override {
        writer_->write_kept(shaped, keep);
    }
    void close() override;

private:
    std::optional<ReplacingFile> file_;
    std::unique_ptr<WriteBehind> writer_; // stopped before the file is dropped or committed
};

} // namespace ktb
