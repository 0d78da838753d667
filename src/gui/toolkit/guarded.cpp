#include "gui/toolkit/guarded.h"

#include <QString>

namespace ktb {

bool Guard::run(const std::function<void()>& handler) const noexcept {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } const inside(depth_);
    try {
        try {
            handler();
            return true;
        } catch (const std::exception& e) {
            dialogs_.error(describe_ ? describe_(e) : QString::fromUtf8(e.what()));
        } catch (...) {
            dialogs_.error(QStringLiteral("Unknown error"));
        }
    } catch (...) {
        // The error box itself failed; nothing more can be told to the person.
    }
    return false;
}

} // namespace ktb
