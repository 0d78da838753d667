/*
 * Gives the index build a callback that keeps one progress line on the standard error, or an empty
 * callback when that is no terminal.
 */
#include "cli/index_progress.h"

#include "core/base/stream_device.h"
#include "core/texts/messages.h"

#include <chrono>
#include <memory>
#include <string>
#include <unistd.h>

namespace ktb::cli {

namespace {

class Shown {
public:
    explicit Shown(Language lng) : text_(message(Msg::index_building, lng)) {}

    void tell(std::int64_t done, std::int64_t total) {
        if (done >= total) {
            // Clears the line only if one was written, and resets the flag so that a repeated
            // final call writes nothing.
            if (std::exchange(written_, false)) put("\r\x1b[K");
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        // The first report shows at once, later ones at least 200 ms apart.
        if (written_ && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        written_ = true;
        // 50 of 200 shows 25.
        put('\r' + text_.arg(total > 0 ? done * 100 / total : 0).toStdString() + "\x1b[K");
    }

private:
    void put(const std::string& text) {
        try {
            write_all(STDERR_FILENO, QString(), text);
        } catch (const std::exception&) {
            // A terminal gone away is no reason to stop the write.
        }
    }

    QString text_;
    bool written_ = false;
    std::chrono::steady_clock::time_point last_;
};

} // namespace

LayoutProgress index_progress(Language lng) {
    if (::isatty(STDERR_FILENO) != 1) return {};
    // Shared, so that copies of the callback keep one state.
    auto shown = std::make_shared<Shown>(lng);
    return [shown](std::int64_t done, std::int64_t total) { shown->tell(done, total); };
}

} // namespace ktb::cli
