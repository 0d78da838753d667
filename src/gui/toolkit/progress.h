#pragma once
// A long command's progress on a gauge: shown while the command runs, repainted a few times a second at most
// however many records it walks, at 100 and hidden when the command ends, also by an error.
#include <QElapsedTimer>

#include <cstdint>
#include <optional>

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

// The gauge lent to work that may run inside another command's (the upgrade of a catalogue, which its first
// change runs): told (done, total) and ended by done == total, it shows the gauge as Progress does, then
// gives it back as it stood.
class LentProgress {
public:
    explicit LentProgress(ProgressGauge& gauge) : gauge_(gauge) {}
    void tell(std::int64_t done, std::int64_t total);

private:
    ProgressGauge& gauge_;
    std::optional<Progress> progress_;
    bool was_shown_ = false;
    int was_value_ = 0;
};

} // namespace ktb
