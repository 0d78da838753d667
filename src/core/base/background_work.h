#pragma once
// Work off the asking thread: the one way the program runs something in the background, so that the window
// stays free and a long job can be stopped. The work runs on a thread of its own and hands its results over
// to the thread that asked, in batches:
//
// - Back-pressure: once `waiting` results wait for the asker, the work waits in put() until the asker has
//   taken them, so a producer never runs far ahead of its consumer.
// - A stop is at once: stop() returns without waiting, and the asker hears nothing more of that work,
//   neither a result nor its end. The work sees the stop (put() returns false, stopping(), the flag, the
//   token) and ends on its own; its thread is joined later, at the latest when this object goes.
// - What the work throws reaches the asker: `failed` on an event loop, finish() otherwise.
//
// Two ways to hear the results:
// - On an event loop (the window): start(work, listeners) on the thread that runs the loop. Every result
//   waiting is handed to `results` in one call, on that thread, so a view that fills from them repaints once
//   a batch and not once a result; then `done` with what the work returned, or `failed` with what it threw.
//   Listeners must not throw: the window runs what they do through its guard.
// - Without an event loop (`ktb`, a walk over a catalogue): start(work), then take() the results as they
//   come, and finish() for what the work returned.
//
// Every member is called on the asking thread. The work takes by value what it reads; the BackgroundWork is
// the last member of its owner, so it stops before what the listeners touch goes. Some shapes of work:
// - a scan that hashes files: BackgroundWork<Progress, WalkResult>, the progress put a few times a second,
//   the walk with its hashes returned;
// - the search index built with a gauge: BackgroundWork<Progress>, nothing returned;
// - duplicates: BackgroundWork<Group, Totals>, each group put as it is found;
// - a child process's pipe: BackgroundWork<Chunk, int>, the work polls the pipe and an eventfd that a
//   std::stop_callback on stop_token() writes, puts each chunk read and returns the exit status;
// - a medium's tree loaded folder by folder into a model:
//
//     BackgroundWork<Folder, Totals> load; // the last member of the model's owner
//     load.start(
//         [root](BackgroundWork<Folder, Totals>::Out& out) {
//             Totals totals;
//             for (Folder& f : folders_under(root)) // each folder, read whole
//                 if (!out.put(std::move(f))) break; // stopped: nobody listens any more
//             return totals;
//         },
//         {.results = [&](std::vector<Folder>&& batch) { model.append(std::move(batch)); },
//          .done = [&](Totals t) { show(t); },
//          .failed = [&](std::exception_ptr e) { guard.run([&] { std::rethrow_exception(e); }); }});
#include "core/base/bounded_queue.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ktb {

namespace background {

// How the work's thread tells the asker's event loop that results wait: a file descriptor that the loop
// watches. Rung at most once for each batch the asker takes.
class Bell {
public:
    Bell();
    ~Bell();
    Bell(const Bell&) = delete;
    Bell& operator=(const Bell&) = delete;
    void ring() const;
    void quiet() const; // after a ring, once heard
    int fd() const { return fd_; }

private:
    int fd_;
};

// The asker's ear for a bell, on the event loop of the thread that makes it: `heard` runs there after a
// ring. Paused, it hears nothing; gone, it calls nothing, also from a ring already on its way.
class Listening {
public:
    Listening(const Bell& bell, std::function<void()> heard);
    ~Listening();
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    void pause(bool paused);

private:
    struct Notifier;
    Notifier* notifier_;
};

template <typename Outcome> struct Ending {
    using Done = std::function<void(Outcome)>;
    using Kept = Outcome;
};
template <> struct Ending<void> {
    using Done = std::function<void()>;
    using Kept = std::monostate;
};

} // namespace background

template <typename Result = std::monostate, typename Outcome = void> class BackgroundWork {
    struct State;

public:
    // What the work is given: where it puts its results, and whether it is asked to stop.
    class Out {
    public:
        // Hands `result` over to the asker, waiting while `waiting` results wait already. False once the
        // work is stopped: the result is dropped, nobody listens any more, and the work had better return.
        bool put(Result result) {
            bool first = false;
            if (!state_.results.push(std::move(result), token_, &first)) return false;
            if (first && state_.bell) state_.bell->ring();
            return true;
        }
        bool stopping() const { return token_.stop_requested(); }
        // The stop as a flag, for code that watches one: the walk, the searches, the engine's wait for a
        // lock.
        const std::atomic<bool>& stop_flag() const { return state_.stop_flag; }
        // The stop as a token, for a wait that a std::stop_callback can end.
        const std::stop_token& stop_token() const { return token_; }

    private:
        friend class BackgroundWork;
        Out(State& state, std::stop_token token) : state_(state), token_(std::move(token)) {}
        State& state_;
        std::stop_token token_;
    };

    using Work = std::function<Outcome(Out&)>;
    // Each may be left empty.
    struct Listeners {
        std::function<void(std::vector<Result>&&)> results = {}; // every result handed over since the last
        typename background::Ending<Outcome>::Done done = {};    // the work returned
        std::function<void(std::exception_ptr)> failed = {};     // the work threw
    };

    // At most `waiting` results wait for the asker before the work waits.
    explicit BackgroundWork(std::size_t waiting = 64) : waiting_(waiting) {}
    // Stops the work and waits for its thread, and for the threads of the works stopped before.
    ~BackgroundWork() { stop(); }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Starts `work`, after stopping the one under way; its results are taken with take(), its end with
    // finish().
    void start(Work work) { begin(std::move(work), nullptr); }
    // Starts `work`, after stopping the one under way; `listeners` hear it on this thread's event loop.
    void start(Work work, Listeners listeners) {
        begin(std::move(work), std::make_shared<Listeners>(std::move(listeners)));
    }

    // Without listeners: moves the results handed over since the last call to the end of `into`, waiting
    // for one. False once the work has ended and every result was taken.
    bool take(std::vector<Result>& into) { return run_ && run_->state->results.take_all(into, true); }
    // Without listeners: waits for the work to end, dropping the results not taken, and gives what it
    // returned, or throws what it threw. Only while running().
    Outcome finish() {
        std::vector<Result> dropped;
        while (run_->state->results.take_all(dropped, true))
            dropped.clear();
        run_->thread.join();
        const std::shared_ptr<State> state = std::move(run_->state);
        run_.reset();
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<Outcome>) return std::move(*state->outcome);
    }

    // Asks the work under way to stop, and hears nothing more of it; returns at once.
    void stop() {
        if (run_) {
            // The flag first: a work that sees the token stopped sees the flag set too.
            run_->state->stop_flag = true;
            run_->thread.request_stop();
            run_->state->results.close();
            stopped_.push_back(Stopped{std::move(run_->state), std::move(run_->thread)});
            run_.reset();
        }
        // The works stopped before that have ended since are joined.
        std::erase_if(stopped_, [](const Stopped& s) { return s.state->ended.load(); });
    }

    // From start() until the end was heard, finish() returned or stop().
    bool running() const { return run_.has_value(); }

private:
    using Kept = typename background::Ending<Outcome>::Kept;
    struct State {
        explicit State(std::size_t waiting) : results(waiting) {}
        BoundedQueue<Result> results;
        std::atomic<bool> stop_flag{false};
        // Set by the work's thread before it closes `results`: whoever finds it closed finds them set.
        std::optional<Kept> outcome;
        std::exception_ptr error;
        std::optional<background::Bell> bell; // with listeners
        std::atomic<bool> ended{false};       // the thread has nothing left to do
    };
    struct Run {
        std::shared_ptr<State> state;
        std::shared_ptr<Listeners> listeners;
        std::unique_ptr<background::Listening> listening;
        std::jthread thread;
    };
    struct Stopped {
        std::shared_ptr<State> state;
        std::jthread thread; // joined when it goes
    };

    void begin(Work work, std::shared_ptr<Listeners> listeners) {
        stop();
        auto state = std::make_shared<State>(waiting_);
        Run run;
        if (listeners) {
            state->bell.emplace();
            run.listening = std::make_unique<background::Listening>(
                *state->bell, [this, heard = state.get()] { hear(heard); });
        }
        run.state = state;
        run.listeners = std::move(listeners);
        run.thread = std::jthread([state, work = std::move(work)](std::stop_token token) mutable {
            perform(*state, work, std::move(token));
        });
        run_ = std::move(run);
    }

    static void perform(State& state, Work& work, std::stop_token token) {
        Out out(state, std::move(token));
        try {
            if constexpr (std::is_void_v<Outcome>) {
                work(out);
                state.outcome.emplace();
            } else {
                state.outcome.emplace(work(out));
            }
        } catch (...) {
            state.error = std::current_exception();
        }
        state.results.close();
        if (state.bell) state.bell->ring();
        state.ended = true;
    }

    // On the asker's event loop, after the bell of `which` rang.
    void hear(const State* which) {
        if (!run_ || run_->state.get() != which) return;
        const std::shared_ptr<State> state = run_->state;
        const std::shared_ptr<Listeners> listeners = run_->listeners;
        // A listener may run an event loop of its own (a message box): the bell waits meanwhile.
        run_->listening->pause(true);
        state->bell->quiet();
        for (;;) {
            std::vector<Result> batch;
            const bool open = state->results.take_all(batch, false);
            const bool any = !batch.empty();
            if (any && listeners->results) {
                listeners->results(std::move(batch));
                // A listener stopped this work, or started another.
                if (!run_ || run_->state != state) return;
            }
            if (!open) return heard_end();
            if (!any) break;
        }
        run_->listening->pause(false);
    }

    void heard_end() {
        Run run = std::move(*run_);
        run_.reset();
        run.thread.join();
        run.listening.reset();
        if (run.state->error) {
            if (run.listeners->failed) run.listeners->failed(run.state->error);
        } else if (run.listeners->done) {
            if constexpr (std::is_void_v<Outcome>)
                run.listeners->done();
            else
                run.listeners->done(std::move(*run.state->outcome));
        }
    }

    std::size_t waiting_;
    std::optional<Run> run_;
    std::vector<Stopped> stopped_; // last: their threads are joined before the rest goes
};

} // namespace ktb
