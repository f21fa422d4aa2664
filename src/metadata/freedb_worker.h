#pragma once
// The one freedb worker (query or submission) the window runs at a time: its slot, the
// freedb lock and the cancel flag. Starting a worker cancels the one running.

#include <atomic>
#include <functional>
#include <thread>

#include "platform/lock.h"

namespace vx {

class FreedbWorkerSlot {
public:
    using Work = std::function<void(const std::atomic<bool>& cancel)>;

    FreedbWorkerSlot() = default;
    ~FreedbWorkerSlot() { Cancel(); }
    FreedbWorkerSlot(const FreedbWorkerSlot&) = delete;
    FreedbWorkerSlot& operator=(const FreedbWorkerSlot&) = delete;

    // Cancels the running worker, then runs work on a new thread.
    void Start(Work work);

    // Sets the cancel flag and waits for the worker to end, calling pump (the window's
    // message processing) every 10 ms meanwhile; then clears the flag.
    void Cancel(const std::function<void()>& pump = {});

    // True while a started worker has not finished its work.
    bool Running() const { return running_.load(); }

    CLock& Lock() { return lock_; }

private:
    void cancelLocked(const std::function<void()>& pump);

    CLock lock_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    std::thread worker_;
};

} // namespace vx
