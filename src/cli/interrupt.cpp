#include "cli/interrupt.h"

#include <pthread.h>

namespace ktb::cli {

InterruptWatch::InterruptWatch() {
    sigemptyset(&signals_);
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals_, s);
    pthread_sigmask(SIG_BLOCK, &signals_, &before_);
    waiter_ = std::thread([this] { wait(); });
}

InterruptWatch::~InterruptWatch() {
    // The waiting thread is woken by a signal of its own set, which it takes as the end of the watch.
    ending_ = true;
    pthread_kill(waiter_.native_handle(), SIGINT);
    waiter_.join();
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void InterruptWatch::wait() {
    for (;;) {
        int s = 0;
        if (sigwait(&signals_, &s) != 0) continue;
        if (ending_) return;
        if (signal_ == 0) signal_ = s;
        interrupted_ = true;
    }
}

void InterruptWatch::end_process() {
    const int s = signal_ != 0 ? signal_.load() : SIGINT;
    ending_ = true;
    pthread_kill(waiter_.native_handle(), SIGINT);
    waiter_.join();
    std::signal(s, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, s);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    std::raise(s);
    std::_Exit(128 + s); // a signal whose default is to be ignored
}

} // namespace ktb::cli
