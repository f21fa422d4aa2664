#include "rip/queue_budget.h"

#include <algorithm>
#include <chrono>

namespace vx {

bool QueueBudget::Acquire(size_t bytes, const std::atomic<bool>& abort) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (abort.load())
            return false;
        if (used_ == 0 || used_ + bytes <= limit_)
            break;
        // A stop is noticed within this time even when nobody releases anything.
        ++waiting_;
        room_.wait_for(lock, std::chrono::milliseconds(20));
        --waiting_;
    }
    used_ += bytes;
    peak_ = std::max(peak_, used_);
    return true;
}

void QueueBudget::Release(size_t bytes) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        used_ -= std::min(used_, bytes);
        // The reader is woken once a quarter is free, not for every block taken.
        wake = waiting_ > 0 && (used_ == 0 || limit_ - std::min(limit_, used_) >= limit_ / 4);
    }
    if (wake)
        room_.notify_all();
}

bool QueueBudget::Tight() const {
    std::lock_guard lock(mutex_);
    return used_ >= limit_ / 2;
}

size_t QueueBudget::Peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

} // namespace vx
