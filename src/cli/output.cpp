/*
 * Gathers output until it reaches kPiece, then writes it in one go; a shorter rest waits for
 * flush(). Error messages skip this buffer.
 */
#include "cli/output.h"

#include "core/base/stream_device.h"

namespace ktb::cli {

namespace {
constexpr std::size_t kPiece = 64 << 10;
}

void Output::write(std::string_view text) {
    pending_.append(text);
    if (pending_.size() >= kPiece) flush();
}

void Output::line(std::string_view text) {
    pending_.append(text);
    pending_ += '\n';
    if (pending_.size() >= kPiece) flush();
}

void Output::line(const QString& text) {
    line(std::string_view(text.toStdString()));
}

void Output::flush() {
    std::string out;
    // Emptied before the write, so that text whose write failed isn't sent again by a later flush.
    out.swap(pending_);
    write_all(fd_, name_, out);
}

void print_error(const QString& text) {
    try {
        write_all(2, QString(), "ktb: " + text.toStdString() + "\n");
    } catch (const std::exception&) {
        // Nowhere left to tell it.
    }
}

} // namespace ktb::cli
