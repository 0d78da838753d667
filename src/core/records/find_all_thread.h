#pragma once
// Find all on a thread of its own, so the window stays free while it runs: what the search hands over reaches
// the receiver's thread through queued calls. A new search does not wait for the one it replaces: that one is
// told to stop, is no longer heard, and is joined once it has ended.
#include "core/records/find_all.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ktb {

class FindAllThread {
public:
    using Found = std::function<void(FoundBatch&&)>;
    using Done = std::function<void(FindAllEnd)>;

    // `receiver` lives on the thread that `found` and `done` run on, and outlives this object.
    explicit FindAllThread(QObject& receiver, FindAllOptions options = {});
    // Stops every search and waits for their threads.
    ~FindAllThread();
    FindAllThread(const FindAllThread&) = delete;
    FindAllThread& operator=(const FindAllThread&) = delete;

    // Starts searching `text` in `places`, after stopping the search under way; `found` is told of each
    // batch, `done` once at the end, both on the receiver's thread.
    void start(std::vector<SearchPlace> places, QString text, Found found, Done done);
    // Stops the search under way at once: neither `found` nor `done` is called for it afterwards.
    void stop();
    // True from start until `done` has run or the search was stopped.
    bool running() const { return heard_->running; }

private:
    // What the queued calls read on the receiver's thread; it outlives this object while calls wait.
    struct Heard {
        std::uint64_t generation = 0;
        bool running = false;
    };
    struct Search {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
        std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    };
    // Joins the searches told to stop that have ended since.
    void reap();

    QObject& receiver_;
    FindAllOptions options_;
    std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
    std::vector<Search> searches_; // the last one is the one heard while running() is true
};

} // namespace ktb
