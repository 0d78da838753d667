#pragma once
// Ctrl+C, and the end asked by the system (SIGTERM, SIGHUP), while a command must not stop half way: while a
// watch lives, such a signal is held back and only marks the work as interrupted; the command looks at the
// mark where it may stop, and ends the process as interrupted once nothing is left half done.
#include "core/base/background_work.h"

#include <atomic>
#include <csignal>

namespace ktb::cli {

class InterruptWatch {
public:
    // Made before any other thread starts, so that every thread holds these signals back. A signal that the
    // program was started to ignore (as a shell does for a job in the background) stays ignored.
    InterruptWatch();
    // The signals act as before; one that came meanwhile ends the process now.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Set soon after a signal came, for a long walk to look at as it goes.
    const std::atomic<bool>& flag() const { return flag_; }
    // True once a signal came: asked of the system itself, so that a signal sent a moment ago counts.
    bool interrupted() const;
    // Ends the process as the signal that came ends it, so that a shell sees the command interrupted and
    // stops a loop around it.
    [[noreturn]] void end_process();

private:
    // Sets the flag once a signal waits, or ends when stopped.
    void wait(const std::stop_token& stop);

    sigset_t signals_;
    sigset_t before_;
    struct Descriptors {
        int signal = -1; // readable while a signal waits
        int wake = -1;   // readable once the waiting is to end
        ~Descriptors();
    } fds_;
    std::atomic<bool> flag_{false};
    BackgroundWork<> waiter_; // last: started once the rest is ready, stopped before it goes
};

} // namespace ktb::cli
