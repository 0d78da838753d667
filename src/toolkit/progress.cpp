#include "toolkit/progress.h"

#include "toolkit/gauge.h"

namespace ktb {

namespace {
constexpr qint64 kPaintEveryMs = 200;
}

Progress::Progress(ProgressGauge& gauge) : gauge_(gauge) {
    gauge_.setProgress(0);
    gauge_.show();
    gauge_.repaint();
    since_paint_.start();
}

Progress::~Progress() {
    gauge_.setProgress(100);
    gauge_.hide();
}

void Progress::set(std::int64_t value) {
    // The gauge is told only when it may repaint: the bar repaints itself at once on every visible change of
    // its value, which would be a hundred paints in a walk of a second.
    if (since_paint_.elapsed() >= kPaintEveryMs) {
        gauge_.setProgress(value);
        since_paint_.restart();
    }
}

void Progress::step(std::int64_t done, std::int64_t total, int from, int span) {
    set(from + (total > 0 ? done * span / total : span));
}

} // namespace ktb
