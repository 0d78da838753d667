#pragma once
// A second process keeping one core busy, as another program often does on a person's two-core machine,
// and the best times of two jobs taken in turns.
#include <functional>
#include <sys/types.h>

namespace ktb::bench {

// Spins in a process of its own for as long as it lives.
class BusyCore {
public:
    BusyCore();
    // Ends the process and waits for it.
    ~BusyCore();
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

private:
    pid_t pid_ = -1;
};

struct Times {
    double a = 1e9, b = 1e9; // seconds, the best of each
    double ratio() const { return b > 0 ? a / b : 0.0; }
};

// The best time of each job over `rounds` runs taken in turns, so that a burst of other work on the machine
// weighs on neither alone.
Times best_in_turns(int rounds, const std::function<void()>& a, const std::function<void()>& b);

// The same, once on a machine left alone and once with another core kept busy.
struct IdleAndBusy {
    Times idle, busy;
};
IdleAndBusy idle_and_busy(int rounds, const std::function<void()>& a, const std::function<void()>& b);

} // namespace ktb::bench
