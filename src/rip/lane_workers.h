#pragma once
// The threads a job's lanes run on, kept for the whole job. A new thread for every track
// would take a fresh malloc arena each time, and the CD reader's next thread then finds
// the recovery's freed megabytes in an arena it does not get: memory that adds up.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/thread_nice.h"

namespace vx {

class LaneWorkers {
public:
    // Each thread belongs to the group while it runs (may be null).
    explicit LaneWorkers(ThreadNiceGroup* niceGroup = nullptr) : niceGroup_(niceGroup) {}
    // Waits for the work handed out, then ends the threads.
    ~LaneWorkers();
    LaneWorkers(const LaneWorkers&) = delete;
    LaneWorkers& operator=(const LaneWorkers&) = delete;

    // Runs work on an idle thread, or on a new one: work never waits for other work, which
    // may be waiting for it.
    void Run(std::function<void()> work);

    size_t Threads() const;

private:
    void serve();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0; // waiting and not yet promised any work
    bool ending_ = false;
    ThreadNiceGroup* niceGroup_;
};

} // namespace vx
