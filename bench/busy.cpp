/*
 * Measures two jobs in alternating runs, keeping the shortest time of each, first on the machine
 * as it is and then beside a forked child that spins. idle_and_busy() finishes its idle rounds
 * before it creates the BusyCore, whose destructor kills and reaps the child once the busy times
 * are stored.
 */
#include "busy.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace ktb::bench {

BusyCore::BusyCore() {
    pid_ = ::fork();
    if (pid_ == 0) {
        // The child does nothing but count, until it is killed.
        volatile unsigned long n = 0;
        for (;;) {
            const unsigned long next = n + 1;
            n = next;
        }
    }
}

BusyCore::~BusyCore() {
    // A failed fork leaves -1, which kill() would take as every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

Times best_in_turns(int rounds, const std::function<void()>& a, const std::function<void()>& b) {
    const auto seconds = [](const std::function<void()>& job) {
        const auto start = std::chrono::steady_clock::now();
        job();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    Times t;
    for (int round = 0; round < rounds; ++round) {
        t.a = std::min(t.a, seconds(a));
        t.b = std::min(t.b, seconds(b));
    }
    return t;
}

IdleAndBusy idle_and_busy(int rounds, const std::function<void()>& a, const std::function<void()>& b) {
    IdleAndBusy out;
    out.idle = best_in_turns(rounds, a, b);
    const BusyCore busy;
    out.busy = best_in_turns(rounds, a, b);
    return out;
}

} // namespace ktb::bench
