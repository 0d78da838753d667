#pragma once
#include <QProgressBar>

namespace ktb {

// The progress gauge: 0 to 100, any other value clamped.
class ProgressGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressGauge(QWidget* parent = nullptr) : QProgressBar(parent) { setRange(0, 100); }
    void setProgress(long long value) {
        setValue(static_cast<int>(value < 0 ? 0 : value > 100 ? 100 : value));
    }
};

} // namespace ktb
