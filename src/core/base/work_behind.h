#pragma once
// Work done by a thread of its own behind the caller: the caller fills items and goes on, while the other
// thread works through the items handed over before, in order. A walk over a catalogue then costs what the
// reading costs, not that plus the work on what it read.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace ktb {

struct WorkLimits {
    std::size_t batch_bytes = 256 << 10; // a batch goes over once its items hold this many bytes,
    std::size_t batch_items = 4096;      // or this many items
    std::size_t queued = 4;              // batches that may wait: beyond them the caller waits
    std::size_t kept_bytes = 64 << 10;   // an item that held more is let go once worked through
};

// `Item` is a plain struct the caller fills. Items are used again once worked through, with the memory they
// hold, so a long walk allocates nothing after its first batches; only an item that held much is let go.
template <typename Item> class WorkBehind {
public:
    // Takes each item in the other thread, in the order they were added. What it throws ends the work, and
    // reaches the caller from a later call of added() or from finish().
    using Work = std::function<void(Item&)>;

    explicit WorkBehind(Work work, WorkLimits limits = {})
        : work_(std::move(work)), limits_(limits), thread_([this](std::stop_token stop) { run(stop); }) {}
    // Stops the other thread after the item it is working on; the items not worked through are dropped.
    ~WorkBehind() = default;
    WorkBehind(const WorkBehind&) = delete;
    WorkBehind& operator=(const WorkBehind&) = delete;

    // The item to fill next, holding what it held before: the caller sets every member.
    Item& next() {
        if (filling_.used == filling_.items.size()) {
            filling_.items.emplace_back();
            filling_.sizes.emplace_back();
        }
        return filling_.items[filling_.used];
    }
    // The item from next() is filled and holds `bytes`; the batch goes over once it is large enough, and
    // the caller waits here while the other thread is far behind.
    void added(std::size_t bytes) {
        filling_.sizes[filling_.used++] = bytes;
        filling_.bytes += bytes;
        if (filling_.bytes >= limits_.batch_bytes || filling_.used >= limits_.batch_items) hand_over();
    }
    // Hands over what is left and waits until everything is worked through; throws what `work` threw.
    void finish() {
        if (thread_.joinable()) {
            if (filling_.used > 0) hand_over();
            {
                const std::lock_guard lock(mutex_);
                ending_ = true;
            }
            changed_.notify_all();
            thread_.join();
        }
        if (error_) std::rethrow_exception(error_);
    }
    // True once the work is being dropped: an item that takes long may stop early.
    bool dropping() const { return thread_.get_stop_token().stop_requested(); }

private:
    struct Batch {
        std::vector<Item> items;
        std::vector<std::size_t> sizes; // what each item held
        std::size_t used = 0;
        std::size_t bytes = 0;
    };

    void hand_over() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return full_.size() < limits_.queued || error_; });
        if (error_) std::rethrow_exception(error_);
        full_.push_back(std::exchange(filling_, Batch{}));
        if (!spare_.empty()) {
            filling_ = std::move(spare_.back());
            spare_.pop_back();
        }
        lock.unlock();
        changed_.notify_all();
    }

    void run(const std::stop_token& stop) {
        try {
            for (;;) {
                Batch batch;
                {
                    std::unique_lock lock(mutex_);
                    if (!changed_.wait(lock, stop, [&] { return !full_.empty() || ending_; })) return;
                    if (full_.empty()) return;
                    batch = std::move(full_.front());
                    full_.pop_front();
                }
                changed_.notify_all();
                for (std::size_t i = 0; i < batch.used; ++i) {
                    if (stop.stop_requested()) return;
                    work_(batch.items[i]);
                    if (batch.sizes[i] > limits_.kept_bytes) batch.items[i] = Item();
                }
                batch.used = 0;
                batch.bytes = 0;
                const std::lock_guard lock(mutex_);
                spare_.push_back(std::move(batch));
            }
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                error_ = std::current_exception();
                full_.clear();
            }
            changed_.notify_all();
        }
    }

    Work work_;
    WorkLimits limits_;
    Batch filling_; // the caller's alone

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Batch> full_;   // batches waiting for the other thread
    std::vector<Batch> spare_; // batches worked through, kept for their memory
    bool ending_ = false;
    std::exception_ptr error_; // set by the other thread; read by the caller once it has ended

    std::jthread thread_; // last: it stops before the rest goes
};

} // namespace ktb
