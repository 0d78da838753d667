/*
 * Drives a gauge through a long task, showing it on construction, limiting forced repaints to one
 * per interval, and hiding it on destruction. LentProgress borrows a gauge that may already be in
 * use and restores its state afterwards.
 */
#include "gui/toolkit/progress.h"

#include "gui/toolkit/gauge.h"

#include <algorithm>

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
    // The gauge repaints itself at once whenever its value changes; held back here, the screen follows
    // only as often as below.
    if (static_cast<int>(std::clamp<std::int64_t>(value, 0, 100)) != gauge_.value()) {
        gauge_.setUpdatesEnabled(false);
        gauge_.setProgress(value);
        gauge_.setUpdatesEnabled(true);
    }
    if (since_paint_.elapsed() >= kPaintEveryMs) {
        gauge_.repaint();
        since_paint_.restart();
    }
}

// Maps done/total onto a stretch of the gauge: 30 of 120 with from 50 and span 40 gives 60. A zero
// total counts as finished.
void Progress::step(std::int64_t done, std::int64_t total, int from, int span) {
    set(from + (total > 0 ? done * span / total : span));
}

void LentProgress::tell(std::int64_t done, std::int64_t total) {
    if (!progress_) {
        was_shown_ = !gauge_.isHidden();
        was_value_ = gauge_.value();
        progress_.emplace(gauge_);
    }
    if (done < total) {
        progress_->step(done, total);
        return;
    }
    // Destroying the Progress hides the gauge at 100, so the earlier value and visibility can only
    // be restored after it.
    progress_.reset();
    if (was_shown_) {
        gauge_.setProgress(was_value_);
        gauge_.show();
    }
}

} // namespace ktb
