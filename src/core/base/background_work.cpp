#include "core/base/background_work.h"

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace ktb::background {

Bell::Bell() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

Bell::~Bell() {
    ::close(fd_);
}

void Bell::ring() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t rung = ::write(fd_, &one, sizeof one);
}

void Bell::quiet() const {
    std::uint64_t rings = 0;
    [[maybe_unused]] const ssize_t heard = ::read(fd_, &rings, sizeof rings);
}

// Nothing but the event loop of this thread touches the notifier; the work's thread only writes to the
// descriptor, so the results themselves go through the queue's lock alone.
struct Listening::Notifier : QSocketNotifier {
    using QSocketNotifier::QSocketNotifier;
};

Listening::Listening(const Bell& bell, std::function<void()> heard)
    : notifier_(new Notifier(bell.fd(), QSocketNotifier::Read)) {
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, std::move(heard));
}

Listening::~Listening() {
    notifier_->setEnabled(false);
    QObject::disconnect(notifier_, nullptr, nullptr, nullptr);
    // It may be the one whose signal runs now.
    notifier_->deleteLater();
}

void Listening::pause(bool paused) {
    notifier_->setEnabled(!paused);
}

} // namespace ktb::background
