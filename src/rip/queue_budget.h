#pragma once
// The bytes of audio a job may hold between its reader and its encoders. The reader waits
// for room, so a slow encoder slows the reading down instead of filling memory.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vx {

class QueueBudget {
public:
    explicit QueueBudget(size_t limitBytes) : limit_(limitBytes) {}

    // Waits until bytes fit (a piece larger than the whole budget fits into an empty one).
    // False, without taking anything, once abort is set.
    bool Acquire(size_t bytes, const std::atomic<bool>& abort);
    void Release(size_t bytes);

    size_t Limit() const { return limit_; }
    // Queued audio worth waking an encoder for, so one that keeps up is not woken per block.
    size_t WakeBytes() const { return std::max<size_t>(limit_ / 16, 1); }
    // Half the budget or more is held: whoever waits for audio should take it now.
    bool Tight() const;
    // The most that was ever held at once.
    size_t Peak() const;

private:
    const size_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    size_t used_ = 0, peak_ = 0;
    uint32_t waiting_ = 0;
};

} // namespace vx
