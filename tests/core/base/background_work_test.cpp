// Work off the asking thread: its results heard on the asker's event loop in batches, or taken by an asker
// without one; the work held back when far ahead; its error reaching the asker; a stop heard at once.
#include "core/base/background_work.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace ktb::test {
namespace {

using Work = BackgroundWork<int, std::string>;

std::vector<int> first_numbers(int count) {
    std::vector<int> out(static_cast<std::size_t>(count));
    std::iota(out.begin(), out.end(), 0);
    return out;
}

// Runs the event loop until `done` holds, for at most ten seconds.
template <typename Done> bool events_until(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

void events_for(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// What the listeners heard, and on which thread.
struct Heard {
    std::vector<int> results;
    int calls = 0;
    std::optional<std::string> done;
    std::string failed;
    bool elsewhere = false;

    Work::Listeners listeners() {
        const Qt::HANDLE here = QThread::currentThreadId();
        return {.results =
                    [this, here](std::vector<int>&& batch) {
                        elsewhere |= QThread::currentThreadId() != here;
                        EXPECT_FALSE(batch.empty());
                        ++calls;
                        results.insert(results.end(), batch.begin(), batch.end());
                    },
                .done =
                    [this, here](std::string s) {
                        elsewhere |= QThread::currentThreadId() != here;
                        done = std::move(s);
                    },
                .failed =
                    [this](std::exception_ptr e) {
                        try {
                            std::rethrow_exception(e);
                        } catch (const std::exception& x) {
                            failed = x.what();
                        }
                    }};
    }
};

TEST(BackgroundWork, ResultsReachTheAskersEventLoopInBatchesThenTheEnd) {
    Work work(100);
    Heard heard;
    std::atomic<bool> returned{false};
    work.start(
        [&](Work::Out& out) {
            for (int n = 0; n < 50; ++n)
                out.put(n);
            returned = true;
            return std::string("fifty");
        },
        heard.listeners());
    EXPECT_TRUE(work.running());
    // Everything waits while the asker is busy elsewhere, and comes in one call once it listens.
    while (!returned)
        std::this_thread::yield();
    EXPECT_TRUE(heard.results.empty());
    ASSERT_TRUE(events_until([&] { return heard.done.has_value(); }));
    EXPECT_EQ(heard.results, first_numbers(50));
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.done, "fifty");
    EXPECT_FALSE(heard.elsewhere);
    EXPECT_FALSE(work.running());
}

TEST(BackgroundWork, AWorkFarAheadOfItsAskerWaits) {
    Work work(3);
    Heard heard;
    std::atomic<int> put{0};
    work.start(
        [&](Work::Out& out) {
            for (int n = 0; n < 20; ++n) {
                out.put(n);
                ++put;
            }
            return std::string();
        },
        heard.listeners());
    while (put < 3)
        std::this_thread::yield();
    // Time for a work that does not wait to run on; one that waits stays where it is however long.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(put, 3);
    ASSERT_TRUE(events_until([&] { return heard.done.has_value(); }));
    EXPECT_EQ(heard.results, first_numbers(20));
}

TEST(BackgroundWork, AStopIsHeardAtOnceAndTheWorkEndsOnItsOwn) {
    Work work(4);
    Heard heard;
    std::atomic<bool> ended{false};
    work.start(
        [&](Work::Out& out) {
            for (int n = 0; out.put(n); ++n) {
            }
            EXPECT_TRUE(out.stopping());
            EXPECT_TRUE(out.stop_flag());
            ended = true;
            return std::string("stopped");
        },
        heard.listeners());
    ASSERT_TRUE(events_until([&] { return heard.results.size() >= 10; }));
    work.stop();
    EXPECT_FALSE(work.running());
    const std::size_t heard_then = heard.results.size();
    // The work waiting for room is let go; nothing of it comes after the stop, its end included.
    ASSERT_TRUE(events_until([&] { return ended.load(); }));
    events_for(50);
    EXPECT_EQ(heard.results.size(), heard_then);
    EXPECT_FALSE(heard.done);
    EXPECT_EQ(heard.results, first_numbers(static_cast<int>(heard_then)));
}

TEST(BackgroundWork, ANewWorkReplacesTheOneUnderWayUnheard) {
    Work work;
    Heard old_one, new_one;
    work.start(
        [](Work::Out& out) {
            for (int n = 0; n < 1000 && out.put(n); ++n) {
            }
            return std::string("old");
        },
        old_one.listeners());
    work.start(
        [](Work::Out& out) {
            out.put(-1);
            return std::string("new");
        },
        new_one.listeners());
    ASSERT_TRUE(events_until([&] { return new_one.done.has_value(); }));
    events_for(50);
    EXPECT_TRUE(old_one.results.empty());
    EXPECT_FALSE(old_one.done);
    EXPECT_EQ(new_one.results, std::vector<int>{-1});
    EXPECT_EQ(new_one.done, "new");
}

TEST(BackgroundWork, WhatTheWorkThrowsReachesTheAskerAfterItsResults) {
    const auto failing = [](Work::Out& out) -> std::string {
        out.put(1);
        out.put(2);
        throw std::runtime_error("disk gone");
    };
    // On an event loop.
    {
        Work work;
        Heard heard;
        work.start(failing, heard.listeners());
        ASSERT_TRUE(events_until([&] { return !heard.failed.empty(); }));
        EXPECT_EQ(heard.failed, "disk gone");
        EXPECT_EQ(heard.results, (std::vector<int>{1, 2}));
        EXPECT_FALSE(heard.done);
        EXPECT_FALSE(work.running());
    }
    // Without one: the results first, then finish() throws.
    {
        Work work;
        work.start(failing);
        std::vector<int> taken;
        while (work.take(taken)) {
        }
        EXPECT_EQ(taken, (std::vector<int>{1, 2}));
        try {
            work.finish();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "disk gone");
        }
        EXPECT_FALSE(work.running());
    }
}

TEST(BackgroundWork, AnAskerWithoutAnEventLoopTakesTheResultsItself) {
    // A thread that runs no event loop at all, as `ktb` has none.
    std::vector<int> taken;
    std::string outcome;
    std::thread asker([&] {
        Work work(5);
        work.start([](Work::Out& out) {
            for (int n = 0; n < 200; ++n)
                out.put(n);
            return std::string("whole");
        });
        while (work.take(taken)) {
        }
        outcome = work.finish();
    });
    asker.join();
    EXPECT_EQ(taken, first_numbers(200));
    EXPECT_EQ(outcome, "whole");

    // finish() waits for the end, dropping what was not taken; the work is not cut short.
    Work work(2);
    work.start([](Work::Out& out) {
        int n = 0;
        while (n < 100 && out.put(n))
            ++n;
        return std::to_string(n);
    });
    EXPECT_EQ(work.finish(), "100");
}

TEST(BackgroundWork, AListenerThatRunsAnEventLoopOfItsOwnIsNotCalledAgainMeanwhile) {
    Work work(2);
    Heard heard;
    Work::Listeners listeners = heard.listeners();
    int depth = 0, deepest = 0;
    listeners.results = [&, inner = listeners.results](std::vector<int>&& batch) {
        deepest = std::max(deepest, ++depth);
        inner(std::move(batch));
        // A message box in the middle of the results: its loop hears other events, never these.
        if (heard.calls == 1) events_for(100);
        --depth;
    };
    work.start(
        [](Work::Out& out) {
            for (int n = 0; n < 30; ++n)
                out.put(n);
            return std::string("end");
        },
        listeners);
    ASSERT_TRUE(events_until([&] { return heard.done.has_value(); }));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(heard.results, first_numbers(30));
}

TEST(BackgroundWork, ItsOwnerGoingWaitsForEveryThreadItStarted) {
    std::atomic<int> ended{0};
    {
        BackgroundWork<> work;
        const auto slow_to_end = [&](BackgroundWork<>::Out& out) {
            while (!out.stopping())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ++ended;
        };
        work.start(slow_to_end);
        work.start(slow_to_end); // the first is stopped, not waited for
    }
    EXPECT_EQ(ended, 2);
}

} // namespace
} // namespace ktb::test
