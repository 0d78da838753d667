#include "core/scan/walk_thread.h"

#include <QMetaObject>
#include <cerrno>
#include <chrono>
#include <new>
#include <stop_token>

namespace ktb {

namespace {
constexpr auto kReportEvery = std::chrono::milliseconds(200);
}

WalkThread::WalkThread(QObject& receiver, Walker walker) : receiver_(receiver), walker_(std::move(walker)) {}

WalkThread::~WalkThread() {
    stop();
}

void WalkThread::stop() {
    ++generation_;
    running_ = false;
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void WalkThread::start(const std::string& root, Progress progress, Done done) {
    stop();
    running_ = true;
    const std::uint64_t generation = generation_;
    // The calls queued back check that they still belong to the walk running: a stopped walk's last
    // reports may already wait in the queue.
    auto current = [this, generation] { return running_ && generation_ == generation; };
    thread_ = std::jthread([this, walker = walker_, root, current, progress = std::move(progress),
                            done = std::move(done)](std::stop_token token) {
        // The walks look at a flag, which a signal handler may also set; the thread's stop request sets it.
        std::atomic<bool> stop{false};
        const std::stop_callback on_stop(token, [&stop] { stop = true; });
        auto last = std::chrono::steady_clock::now() - kReportEvery;
        const FolderVisit visit = [&](std::size_t lines, std::string_view folder) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < kReportEvery) return;
            last = now;
            const QString shown = QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size()));
            QMetaObject::invokeMethod(
                &receiver_,
                [current, progress, lines, shown] {
                    if (current()) progress(lines, shown);
                },
                Qt::QueuedConnection);
        };
        WalkResult result;
        // Nothing may escape a thread: a walk that fails otherwise ends as a folder that could not be read.
        try {
            result = walker(root, stop, visit);
        } catch (const std::bad_alloc&) {
            result.failure = WalkFailure{root, ENOMEM};
        } catch (...) {
            result.failure = WalkFailure{root, EIO};
        }
        QMetaObject::invokeMethod(
            &receiver_,
            [this, current, done, result = std::move(result)]() mutable {
                if (!current()) return;
                running_ = false;
                done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace ktb
