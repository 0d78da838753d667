#include "toolkit/text_file_device.h"

#include "texts/localized_error.h"

namespace ktb {

namespace {
constexpr std::size_t kPiece = 256 * 1024;
}

TextFileDevice::TextFileDevice(const QString& path) : file_(path) {
    // Unbuffered, so that a failed write shows at once with its cause instead of at a later flush.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail();
    pending_.reserve(kPiece + 4096);
}

void TextFileDevice::fail() {
    throw LocalizedError(Msg::cannot_write, file_.fileName(), file_.errorString());
}

void TextFileDevice::write_line(std::string_view utf8) {
    pending_.append(utf8);
    pending_.append("\r\n", 2);
    if (pending_.size() >= kPiece) flush();
}

void TextFileDevice::flush() {
    // A short write is tried again: the call after it is the one that tells the cause (disk full, ...).
    for (std::size_t done = 0; done < pending_.size();) {
        const qint64 n = file_.write(pending_.data() + done, static_cast<qint64>(pending_.size() - done));
        if (n <= 0) fail();
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
}

void TextFileDevice::close() {
    flush();
    if (!file_.commit()) fail();
}

} // namespace ktb
