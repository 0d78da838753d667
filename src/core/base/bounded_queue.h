#pragma once
// A queue between a thread that adds and a thread that takes, where both must go on at once (a listing read
// on one side and written on the other). It holds at most `capacity` items: the side that adds waits while
// it is full, so it never runs far ahead of the other, and the side that takes waits while it is empty.
// Either side may close it: what was added before is still taken, and nothing more is added.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <stop_token>
#include <utility>
#include <vector>

namespace ktb {

template <typename T> class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // Adds `item` at the end, waiting while the queue is full. False, with nothing added, once the queue is
    // closed or `stop` is asked for. `first`, when given, tells whether the queue was empty before: whether
    // the side that takes may have to be told.
    bool push(T item, const std::stop_token& stop = {}, bool* first = nullptr) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return closed_ || items_.size() < capacity_; }) || closed_)
            return false;
        if (first) *first = items_.empty();
        items_.push_back(std::move(item));
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    // Takes the first item, waiting while there is none. False once the queue is closed and empty, or
    // `stop` is asked for.
    bool pop(T& item, const std::stop_token& stop = {}) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return closed_ || !items_.empty(); }) || items_.empty())
            return false;
        item = std::move(items_.front());
        items_.pop_front();
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    // Moves every item waiting to the end of `into`, in order; with `wait`, waits first while there is none.
    // False once the queue is closed and nothing was taken.
    bool take_all(std::vector<T>& into, bool wait) {
        std::unique_lock lock(mutex_);
        if (wait) changed_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty()) return !closed_;
        for (T& item : items_)
            into.push_back(std::move(item));
        items_.clear();
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    // Nothing more is added: a push() waiting for room gives up, and a pop() waiting for an item ends once
    // the items added before are taken.
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<T> items_;
    bool closed_ = false;
};

} // namespace ktb
