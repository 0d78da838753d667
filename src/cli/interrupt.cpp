#include "cli/interrupt.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace ktb::cli {

namespace {
constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};
}

InterruptWatch::InterruptWatch() {
    sigemptyset(&signals_);
    for (const int s : kSignals) {
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&signals_, s);
    }
    pthread_sigmask(SIG_BLOCK, &signals_, &before_);
    fds_.signal = signalfd(-1, &signals_, SFD_CLOEXEC);
    fds_.wake = eventfd(0, EFD_CLOEXEC);
    waiter_.start([this](BackgroundWork<>::Out& out) { wait(out.stop_token()); });
}

InterruptWatch::Descriptors::~Descriptors() {
    ::close(wake);
    ::close(signal);
}

InterruptWatch::~InterruptWatch() {
    // A signal held back until now acts as it would have; the waiting ends as the watch goes.
    waiter_.stop();
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

// The signal is looked at, never taken: it stays pending until the watch lets it act.
void InterruptWatch::wait(const std::stop_token& stop) {
    const std::stop_callback wake(stop, [fd = fds_.wake] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t told = ::write(fd, &one, sizeof one);
    });
    std::array<pollfd, 2> fds{pollfd{fds_.signal, POLLIN, 0}, pollfd{fds_.wake, POLLIN, 0}};
    while (::poll(fds.data(), fds.size(), -1) < 0) {
    }
    if (fds[0].revents & POLLIN) flag_ = true;
}

bool InterruptWatch::interrupted() const {
    if (flag_) return true;
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (const int s : kSignals)
        if (sigismember(&signals_, s) && sigismember(&pending, s)) return true;
    return false;
}

void InterruptWatch::end_process() {
    sigset_t pending;
    sigpending(&pending);
    int s = SIGINT;
    for (const int k : kSignals)
        if (sigismember(&signals_, k) && sigismember(&pending, k)) s = k;
    std::signal(s, SIG_DFL);
    std::raise(s);
    // The signal, held back until now, acts on this thread as soon as it is let go.
    pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
    std::_Exit(128 + s);
}

} // namespace ktb::cli
