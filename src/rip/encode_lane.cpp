#include "rip/encode_lane.h"

#include <chrono>

namespace vx {

EncodeLane::EncodeLane(LaneWorkers& workers, QueueBudget& budget, const std::atomic<bool>& abort,
                       uint32_t abortStatus, Finish finish)
    : budget_(budget), abort_(abort), abortStatus_(abortStatus), finish_(std::move(finish)) {
    workers.Run([this] { run(); });
}

EncodeLane::~EncodeLane() {
    Close();
    Join();
}

bool EncodeLane::Push(Task task, size_t audioBytes) {
    {
        std::lock_guard lock(mutex_);
        if (refusing_ || closed_)
            return false;
    }
    if (audioBytes && !budget_.Acquire(audioBytes, abort_))
        return false;
    {
        std::lock_guard lock(mutex_);
        if (refusing_ || closed_) {
            budget_.Release(audioBytes);
            return false;
        }
        queue_.push_back({std::move(task), audioBytes});
    }
    changed_.notify_one();
    return true;
}

void EncodeLane::Fail(uint32_t status) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || refusing_)
            return;
        queue_.push_back({[status] { return status; }, 0});
    }
    changed_.notify_one();
}

void EncodeLane::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_one();
}

void EncodeLane::Join() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_; });
}

void EncodeLane::dropQueued(std::unique_lock<std::mutex>& lock) {
    refusing_ = true;
    std::deque<Item> dropped;
    dropped.swap(queue_);
    lock.unlock();
    for (const Item& item : dropped)
        budget_.Release(item.bytes);
    dropped.clear(); // the audio buffers go here, outside the lock
    lock.lock();
}

void EncodeLane::run() {
    uint32_t status = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        // An abort is noticed within this time even while the reader queues nothing.
        changed_.wait_for(lock, std::chrono::milliseconds(20),
                          [&] { return !queue_.empty() || closed_ || abort_.load(); });
        if (queue_.empty() && closed_)
            break; // all done: an abort now changes nothing
        if (abort_.load()) {
            status = abortStatus_;
            break;
        }
        if (queue_.empty())
            continue;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        const uint32_t r = item.task();
        budget_.Release(item.bytes);
        item = {};
        lock.lock();
        if (r != 0) {
            status = r;
            break;
        }
    }
    status_ = status;
    dropQueued(lock);
    lock.unlock();
    finish_(status);
    lock.lock();
    ended_ = true;
    // Join may wait here; nothing of this lane is touched after the notify.
    changed_.notify_all();
}

uint32_t EncodeLane::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

} // namespace vx
