#include "core/base/text_file_device.h"

#include "core/base/native_path.h"

namespace ktb {

// Not forced to the disk before it takes its name, which would take as long again as the listing: a listing
// is a copy of what the catalogue holds and needs no more than to be whole or absent.
TextFileDevice::TextFileDevice(const QString& path) : file_(std::in_place, native_path(path), path) {
    writer_ = std::make_unique<WriteBehind>(
        [this](std::span<const std::string_view> parts) { file_->write(parts); });
}

TextFileDevice::~TextFileDevice() {
    writer_.reset();
}

void TextFileDevice::write_line(std::string_view utf8) {
    writer_->write_line(utf8);
}

void TextFileDevice::write_lines(std::string_view prefix, std::string_view text) {
    writer_->write_lines(prefix, text);
}

void TextFileDevice::close() {
    writer_->finish();
    file_->commit(false);
}

} // namespace ktb
