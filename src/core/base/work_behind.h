#pragma once
// Work done by a thread of its own behind the caller: the caller gathers items into a chunk and goes on,
// while the other thread works through the chunks handed over before, in order. A walk over a catalogue then
// costs what the reading costs, not that plus the work on what it read.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ktb {

class WorkBehind {
public:
    // `work` takes each chunk in the other thread; what it throws ends the work, and reaches the caller
    // from a later call of added() or from finish().
    using Work = std::function<void(std::string_view chunk)>;
    explicit WorkBehind(Work work);
    // Stops the other thread; chunks not worked through yet are dropped.
    ~WorkBehind();
    WorkBehind(const WorkBehind&) = delete;
    WorkBehind& operator=(const WorkBehind&) = delete;

    // The chunk being gathered: the caller appends whole items to it, then calls added().
    std::string& chunk() { return filling_; }
    // Hands the chunk over once it is large enough; waits while the other thread is far behind.
    void added() {
        if (filling_.size() >= kChunk) hand_over();
    }
    // Hands over what is left and waits until everything is worked through; throws what `work` threw.
    void finish();

    static constexpr std::size_t kChunk = 256 << 10;

private:
    void hand_over();
    void run();

    Work work_;
    std::string filling_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> full_;   // chunks waiting for the other thread
    std::vector<std::string> spare_; // chunks worked through, kept for their memory
    bool ending_ = false;
    bool dropping_ = false;
    std::exception_ptr error_;

    std::thread thread_;
};

} // namespace ktb
