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
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (refusing_ || closed_) {
            budget_.Release(audioBytes);
            return false;
        }
        queue_.push_back({std::move(task), audioBytes});
        queuedBytes_ += audioBytes;
        // A lane that keeps up would otherwise be woken for every block.
        wake =
            waiting_ && (audioBytes == 0 || queuedBytes_ >= budget_.WakeBytes() || budget_.Tight());
    }
    if (wake)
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
    queuedBytes_ = 0;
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
        // Once awake the lane empties its queue; asleep, it is woken when enough audio waits,
        // and the time also takes up whatever less has come.
        if (queue_.empty() && !closed_ && !abort_.load()) {
            waiting_ = true;
            changed_.wait_for(lock, std::chrono::milliseconds(20),
                              [&] { return wakeful() || closed_ || abort_.load(); });
            waiting_ = false;
        }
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
        queuedBytes_ -= item.bytes;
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

bool EncodeLane::wakeful() const {
    if (queue_.empty())
        return false;
    return queuedBytes_ >= budget_.WakeBytes() || budget_.Tight() || queue_.back().bytes == 0;
}

uint32_t EncodeLane::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

} // namespace vx
