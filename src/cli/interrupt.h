#pragma once
// Ctrl+C, and the end asked by the system (SIGTERM, SIGHUP), while a command must not stop half way: while a
// watch lives, such a signal only sets a flag that the long work looks at, and the command ends the process
// as interrupted once nothing is left half done.
#include <atomic>
#include <csignal>
#include <thread>

namespace ktb::cli {

class InterruptWatch {
public:
    // Made before any other thread starts, so that every thread leaves these signals to the watch.
    InterruptWatch();
    // The signals act as before.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Set once a signal came.
    const std::atomic<bool>& interrupted() const { return interrupted_; }
    // Ends the process as the signal that came would have ended it, so that a shell sees the command
    // interrupted and stops a loop around it.
    [[noreturn]] void end_process();

private:
    void wait();

    sigset_t signals_;
    sigset_t before_;
    std::atomic<bool> interrupted_{false};
    std::atomic<int> signal_{0};
    std::atomic<bool> ending_{false};
    std::thread waiter_; // last: started once the rest is ready
};

} // namespace ktb::cli
