/*
 * Passes chunks of bytes from the caller to one worker thread, in order. The caller fills
 * filling_, hand_over() queues it in full_, and run() works through it and gives its memory back
 * through spare_. A single mutex guards what both threads touch.
 */
#include "core/base/work_behind.h"

namespace ktb {

namespace {
constexpr std::size_t kQueued = 4; // chunks that may wait: the caller waits beyond them
} // namespace

WorkBehind::WorkBehind(Work work) : work_(std::move(work)) {
    filling_.reserve(kChunk + 4096);
    thread_ = std::thread([this] { run(); });
}

WorkBehind::~WorkBehind() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        dropping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void WorkBehind::hand_over() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return full_.size() < kQueued || error_; });
    // The worker has stopped once error_ is set, so a chunk queued now would not be worked
    // through.
    if (error_) std::rethrow_exception(error_);
    full_.push_back(std::move(filling_));
    filling_ = std::string();
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    filling_.clear();
    changed_.notify_all();
}

void WorkBehind::finish() {
    if (!thread_.joinable()) return;
    if (!filling_.empty()) hand_over();
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
    // The join has ended the worker, so error_ is read without the lock.
    if (error_) std::rethrow_exception(error_);
}

void WorkBehind::run() {
    try {
        for (;;) {
            std::string chunk;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !full_.empty() || ending_; });
                // ending_ alone lets the queue drain first; dropping_ leaves waiting chunks
                // undone.
                if (dropping_ || full_.empty()) break;
                chunk = std::move(full_.front());
                full_.pop_front();
            }
            changed_.notify_all();
            work_(chunk);
            const std::lock_guard lock(mutex_);
            spare_.push_back(std::move(chunk));
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
        full_.clear();
    }
    changed_.notify_all();
}

} // namespace ktb
