#pragma once
// One walk at a time on a thread of its own, so the window stays alive and Cancel stays live. What the walk
// reports reaches the receiver's thread through queued calls; nothing else is shared but the stop request.
#include "core/scan/medium.h"
#include "core/scan/walk.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace ktb {

class WalkThread {
public:
    using Walker =
        std::function<WalkResult(const std::string& root, const std::atomic<bool>& stop, const FolderVisit&)>;
    using Progress = std::function<void(std::size_t lines, const QString& folder)>;
    using Done = std::function<void(WalkResult)>;

    // `receiver` lives on the thread that `progress` and `done` run on, and outlives this object.
    explicit WalkThread(QObject& receiver, Walker walker = walk_medium);
    ~WalkThread();
    WalkThread(const WalkThread&) = delete;
    WalkThread& operator=(const WalkThread&) = delete;

    void setWalker(Walker walker) { walker_ = std::move(walker); }
    // Starts walking `root`; `progress` is told a few times a second at most, `done` once at the end. Any
    // walk still running is stopped first.
    void start(const std::string& root, Progress progress, Done done);
    // Asks the walk to stop and waits for its thread to end; neither `progress` nor `done` is called for it
    // afterwards.
    void stop();
    bool running() const { return running_; }

private:
    QObject& receiver_;
    Walker walker_;
    // Which walk the queued calls belong to; read and written on the receiver's thread only.
    std::uint64_t generation_ = 0;
    bool running_ = false;
    std::jthread thread_; // last: it is asked to stop and joined before the rest goes
};

} // namespace ktb
