/*
 * Text gathers in `pending_` through write() and line(), with control characters escaped on the
 * way in when the descriptor is a terminal. It leaves through flush(), once 64 KiB wait or when a
 * command asks. print_error() bypasses this buffer.
 */
#include "cli/output.h"

#include "cli/terminal_text.h"
#include "core/base/stream_device.h"

namespace ktb::cli {

namespace {
constexpr std::size_t kPiece = 64 << 10;
}

Output::Output(int fd, QString name) : fd_(fd), name_(std::move(name)), terminal_(is_terminal(fd)) {}

void Output::write(std::string_view text) {
    if (terminal_)
        append_shown(pending_, text, Keep::Layout);
    else
        pending_.append(text);
    if (pending_.size() >= kPiece) flush();
}

void Output::line(std::string_view text) {
    write(text);
    pending_ += '\n';
    if (pending_.size() >= kPiece) flush();
}

void Output::line(const QString& text) {
    line(std::string_view(text.toStdString()));
}

// The escapes added here are printable, so line() passes them unchanged when it escapes the
// finished line again.
void Output::append_stored(std::string& line, std::string_view text) const {
    if (terminal_)
        append_shown(line, text, Keep::Nothing);
    else
        line.append(text);
}

void Output::flush() {
    // Emptied before writing: after a failure, a later flush() does not send the same text twice.
    std::string out;
    out.swap(pending_);
    write_all(fd_, name_, out);
}

void print_error(const QString& text) {
    std::string message = "ktb: " + text.toStdString() + "\n";
    if (is_terminal(2)) {
        std::string shown;
        append_shown(shown, message, Keep::Layout);
        message.swap(shown);
    }
    try {
        write_all(2, QString(), message);
    } catch (const std::exception&) {
        // Nowhere left to tell it.
    }
}

} // namespace ktb::cli
