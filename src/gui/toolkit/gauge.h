#pragma once
#include <QProgressBar>
#include <algorithm>

namespace ktb {

// The progress gauge: 0 to 100, any other value clamped.
class ProgressGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressGauge(QWidget* parent = nullptr) : QProgressBar(parent) { setRange(0, 100); }
    void setProgress(long long value) { setValue(static_cast<int>(std::clamp(value, 0LL, 100LL))); }
};

} // namespace ktb
