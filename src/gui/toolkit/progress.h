#pragma once
// A long command's progress on a gauge: shown while the command runs, repainted a few times a second at most
// however many records it walks, at 100 and hidden when the command ends, also by an error.
#include <QElapsedTimer>

#include <cstdint>

namespace ktb {

class ProgressGauge;

class Progress {
public:
    explicit Progress(ProgressGauge& gauge);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Sets the gauge (clamped to 0..100); the screen follows when enough time has passed.
    void set(std::int64_t value);
    // The whole part of done / total x span, plus `from`: the usual step after each record.
    void step(std::int64_t done, std::int64_t total, int from = 0, int span = 100);

private:
    ProgressGauge& gauge_;
    QElapsedTimer since_paint_;
};

} // namespace ktb
