/*
 * Keeps a pool of threads that take queued work in order. Run reuses an idle thread or starts one,
 * serve loops over the queue, and the destructor lets every queued item run before joining.
 */
#include "rip/lane_workers.h"

namespace vx {

LaneWorkers::~LaneWorkers() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void LaneWorkers::Run(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
    // idle_ counts sleepers that no work has been promised to, so two calls never count on the
    // same waiting thread.
    if (idle_ > 0) {
        --idle_;
        wake_.notify_one();
    } else {
        threads_.emplace_back([this] { serve(); });
    }
}

size_t LaneWorkers::Threads() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void LaneWorkers::serve() {
    ThreadNiceGroup::Membership member(niceGroup_);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return !work_.empty() || ending_; });
        if (work_.empty())
            return; // ending, and nothing left
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        work();
        // Destroys the callable and its captures before the lock is taken again.
        work = nullptr;
        lock.lock();
        ++idle_;
    }
}

} // namespace vx
