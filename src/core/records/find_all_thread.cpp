/*
 * Runs find_all on a thread of its own and posts its batches and its end to the receiver's event
 * loop. Each start raises a generation number, and a posted call acts only while its own
 * generation is current and running. A stopped search is not waited for: its thread stays in the
 * list until a later reap finds it ended, or the destructor joins it.
 */
#include "core/records/find_all_thread.h"

#include <QMetaObject>

namespace ktb {

FindAllThread::FindAllThread(QObject& receiver, FindAllOptions options)
    : receiver_(receiver), options_(options) {}

FindAllThread::~FindAllThread() {
    stop();
    // stop() joins only threads that have ended; the rest must be joined here, since destroying a
    // joinable std::thread terminates the program.
    for (Search& s : searches_)
        s.thread.join();
}

void FindAllThread::stop() {
    ++heard_->generation;
    heard_->running = false;
    for (Search& s : searches_)
        *s.stop = true;
    reap();
}

void FindAllThread::reap() {
    std::erase_if(searches_, [](Search& s) {
        if (!*s.ended) return false;
        s.thread.join();
        return true;
    });
}

void FindAllThread::start(std::vector<SearchPlace> places, QString text, Found found, Done done) {
    stop();
    heard_->running = true;
    const std::uint64_t generation = heard_->generation;
    Search& s = searches_.emplace_back();
    // The queued calls hold what they read, so they may outlive this object; one that belongs to a search
    // no longer heard does nothing.
    auto post = [receiver = &receiver_, heard = heard_, generation](std::function<void()> call) {
        QMetaObject::invokeMethod(
            receiver,
            [heard, generation, call = std::move(call)] {
                if (heard->running && heard->generation == generation) call();
            },
            Qt::QueuedConnection);
    };
    s.thread = std::thread([places = std::move(places), text = std::move(text), found = std::move(found),
                            done = std::move(done), post, heard = heard_, stop = s.stop, ended = s.ended,
                            options = options_] {
        FindAllEnd end = FindAllEnd::Stopped;
        // Nothing may escape a thread; find_all reports a catalogue's own failures as skipped.
        try {
            end = find_all(
                places, text,
                [&](FoundBatch&& batch) {
                    // std::function copies what it holds, so the batch is shared rather than its
                    // rows copied.
                    auto shared = std::make_shared<FoundBatch>(std::move(batch));
                    post([found, shared] { found(std::move(*shared)); });
                },
                *stop, options);
        } catch (...) {
            end = FindAllEnd::Stopped;
        }
        // `running` is cleared before done() is called, so that done() may start a new search
        // without its flag being reset afterwards.
        post([heard, done, end] {
            heard->running = false;
            done(end);
        });
        *ended = true;
    });
}

} // namespace ktb
