// The queue between a thread that adds and one that takes: in order, the side that adds held back while it
// is full, and either side able to end the exchange.
#include "core/base/bounded_queue.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace ktb::test {
namespace {

TEST(BoundedQueue, ItemsComeOutInTheOrderTheyWentInAcrossThreads) {
    BoundedQueue<std::string> queue(3);
    std::thread producer([&] {
        for (int n = 0; n < 5000; ++n)
            ASSERT_TRUE(queue.push(std::to_string(n)));
        queue.close();
    });
    std::vector<std::string> got;
    // One at a time and all that wait at once, in turn.
    for (std::string item; queue.pop(item);) {
        got.push_back(item);
        if (got.size() % 7 == 0 && !queue.take_all(got, true)) break;
    }
    producer.join();
    std::vector<std::string> want(5000);
    for (int n = 0; n < 5000; ++n)
        want[static_cast<std::size_t>(n)] = std::to_string(n);
    EXPECT_EQ(got, want);
}

TEST(BoundedQueue, TheSideThatAddsWaitsWhileItIsFull) {
    BoundedQueue<int> queue(2);
    std::atomic<int> pushed{0};
    std::vector<bool> first;
    std::thread producer([&] {
        for (int n = 0; n < 5; ++n) {
            bool was_empty = false;
            queue.push(n, {}, &was_empty);
            first.push_back(was_empty);
            ++pushed;
        }
    });
    while (pushed < 2)
        std::this_thread::yield();
    // Time for a producer that does not wait to run on; one that waits stays where it is however long.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pushed, 2);
    std::vector<int> got;
    ASSERT_TRUE(queue.take_all(got, true));
    for (int item; got.size() < 5 && queue.pop(item);)
        got.push_back(item);
    producer.join();
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
    // Only an item put into an empty queue tells that the other side may have to be woken.
    EXPECT_TRUE(first[0]);
    EXPECT_FALSE(first[1]);
}

TEST(BoundedQueue, ClosingEndsTheExchangeOnEitherSide) {
    // The producer closes: what it added is still taken, then the taking ends.
    BoundedQueue<int> done(4);
    done.push(1);
    done.push(2);
    done.close();
    EXPECT_FALSE(done.push(3));
    int item = 0;
    ASSERT_TRUE(done.pop(item));
    EXPECT_EQ(item, 1);
    std::vector<int> rest;
    EXPECT_TRUE(done.take_all(rest, true));
    EXPECT_EQ(rest, std::vector<int>{2});
    EXPECT_FALSE(done.pop(item));
    EXPECT_FALSE(done.take_all(rest, true));

    // The consumer gives up (its work failed): a producer waiting for room is let go, with nothing added.
    BoundedQueue<int> full(1);
    full.push(0);
    std::atomic<bool> refused{false};
    std::thread producer([&] { refused = !full.push(1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    full.close();
    producer.join();
    EXPECT_TRUE(refused);
}

TEST(BoundedQueue, AStopEndsAWaitOnEitherSide) {
    BoundedQueue<int> queue(1);
    std::stop_source stop;
    std::atomic<int> ended{0};
    std::thread consumer([&] {
        int item = 0;
        EXPECT_FALSE(queue.pop(item, stop.get_token()));
        ++ended;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.request_stop();
    consumer.join();
    queue.push(0);
    EXPECT_FALSE(queue.push(1, stop.get_token()));
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace ktb::test
