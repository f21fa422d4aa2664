/*
 * Runs at most one worker thread: Start and Cancel both hold the slot's lock and end the previous
 * worker, joining it, before anything new begins.
 */
#include "metadata/freedb_worker.h"

#include <chrono>
#include <mutex>

namespace vx {

void FreedbWorkerSlot::Start(Work work) {
    std::lock_guard guard(lock_);
    cancelLocked({});
    running_ = true;
    worker_ = std::thread([this, work = std::move(work)] {
        work(cancel_);
        // Cleared only once work returns; cancelLocked waits on this flag before it joins.
        running_ = false;
    });
}

void FreedbWorkerSlot::Cancel(const std::function<void()>& pump) {
    std::lock_guard guard(lock_);
    cancelLocked(pump);
}

void FreedbWorkerSlot::cancelLocked(const std::function<void()>& pump) {
    if (!worker_.joinable())
        return;
    cancel_ = true;
    while (running_.load()) {
        if (pump)
            pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker_.join();
    cancel_ = false;
}

} // namespace vx
