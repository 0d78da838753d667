// Work done behind the caller by a thread of its own: in order, held back when it falls far behind, its
// error handed back to the caller, and dropped when its owner goes.
#include "core/base/work_behind.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>

namespace ktb::test {
namespace {

struct Item {
    int number = 0;
    std::string text;
};

std::vector<int> first_numbers(int count) {
    std::vector<int> out(static_cast<std::size_t>(count));
    std::iota(out.begin(), out.end(), 0);
    return out;
}

// Items used again keep nothing of what they held: each is worked on as it was filled.
TEST(WorkBehind, WorksThroughEveryItemInTheOrderAdded) {
    std::vector<int> seen;
    std::vector<std::string> wrong;
    WorkBehind<Item> work(
        [&](Item& item) {
            seen.push_back(item.number);
            if (item.text != std::string(static_cast<std::size_t>(item.number % 300), 'x'))
                wrong.push_back(std::to_string(item.number));
        },
        WorkLimits{500, 3, 2});
    for (int n = 0; n < 2000; ++n) {
        Item& item = work.next();
        item.number = n;
        item.text.assign(static_cast<std::size_t>(n % 300), 'x');
        work.added(item.text.size());
    }
    work.finish();
    EXPECT_EQ(seen, first_numbers(2000));
    EXPECT_TRUE(wrong.empty()) << wrong.front();
}

TEST(WorkBehind, TheCallerWaitsWhileTheWorkIsFarBehind) {
    const WorkLimits limits{1 << 20, 2, 3}; // batches of two items, three of which may wait
    std::mutex mutex;
    std::condition_variable changed;
    bool go_on = false;
    int added = 0;
    WorkBehind<Item> work(
        [&](Item& item) {
            if (item.number != 0) return;
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return go_on; });
        },
        limits);
    std::thread caller([&] {
        for (int n = 0; n < 40; ++n) {
            work.next().number = n;
            work.added(1);
            const std::lock_guard lock(mutex);
            ++added;
            changed.notify_all();
        }
    });
    // The batch being worked on, the three waiting, and the one being filled but for its last item.
    constexpr int kAhead = 2 + 3 * 2 + 1;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return added >= kAhead; });
    // Time for a caller that does not wait to run on; one that waits stays where it is however long.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lock.lock();
    EXPECT_EQ(added, kAhead);
    go_on = true;
    changed.notify_all();
    lock.unlock();
    caller.join();
    work.finish();
    EXPECT_EQ(added, 40);
}

TEST(WorkBehind, AnErrorInTheWorkEndsItAndReachesTheCaller) {
    // From a later call of added(), the caller being held back, or from finish(), the work all handed over.
    for (const bool from_finish : {false, true}) {
        std::vector<int> seen;
        WorkBehind<Item> work(
            [&](Item& item) {
                if (item.number == 5) throw std::runtime_error("item 5");
                seen.push_back(item.number);
            },
            from_finish ? WorkLimits{} : WorkLimits{1 << 20, 1, 1});
        const auto add = [&](int count) {
            for (int n = 0; n < count; ++n) {
                work.next().number = n;
                work.added(1);
            }
        };
        try {
            add(from_finish ? 50 : 100'000);
            work.finish();
            ADD_FAILURE() << "no error " << from_finish;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 5");
        }
        EXPECT_EQ(seen, first_numbers(5)) << from_finish;
        EXPECT_THROW(work.finish(), std::runtime_error) << from_finish;
    }
}

TEST(WorkBehind, WhatIsNotWorkedThroughIsDroppedWhenItGoes) {
    std::vector<int> seen;
    std::atomic<bool> working{false};
    {
        WorkBehind<Item>* self = nullptr;
        WorkBehind<Item> work(
            [&](Item& item) {
                seen.push_back(item.number);
                working = true;
                // A long item ends early once the work is dropped.
                while (!self->dropping())
                    std::this_thread::yield();
            },
            WorkLimits{1 << 20, 1, 100});
        self = &work;
        for (int n = 0; n < 50; ++n) {
            work.next().number = n;
            work.added(1);
        }
        while (!working)
            std::this_thread::yield();
    }
    EXPECT_EQ(seen, std::vector<int>{0});
}

} // namespace
} // namespace ktb::test
