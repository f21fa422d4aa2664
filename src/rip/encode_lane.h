#pragma once
// One output's encoder work on a thread of its own (one of the job's LaneWorkers), run in
// the order it was queued, so that the reader goes on reading while the encoder works. Queued audio
// counts against the job's budget: a slow encoder holds the reader back, nothing is dropped or
// reordered.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "rip/lane_workers.h"
#include "rip/queue_budget.h"

namespace vx {

class EncodeLane {
public:
    // A step of the work; a nonzero status ends the work there.
    using Task = std::function<uint32_t()>;
    // Runs last on the lane's thread with the work's status: 0 when every task succeeded,
    // abortStatus when the job was aborted first.
    using Finish = std::function<void(uint32_t status)>;

    EncodeLane(LaneWorkers& workers, QueueBudget& budget, const std::atomic<bool>& abort,
               uint32_t abortStatus, Finish finish);
    // Closes the lane and waits until its work has ended.
    ~EncodeLane();
    EncodeLane(const EncodeLane&) = delete;
    EncodeLane& operator=(const EncodeLane&) = delete;

    // Queues a task that holds audioBytes of the budget until it has run; waits for room.
    // False when the lane takes no more work (it failed, or the job was aborted).
    bool Push(Task task, size_t audioBytes = 0);
    // Ends the work with status after what is queued (the first failure counts).
    void Fail(uint32_t status);
    // No more work: the lane runs what is queued, then Finish, and ends.
    void Close();
    // Waits until the work has ended and Finish has run.
    void Join();
    // Once the lane takes no more work: the status it ended with (0 before that).
    uint32_t Status() const;

private:
    struct Item {
        Task task;
        size_t bytes = 0;
    };
    void run();
    void dropQueued(std::unique_lock<std::mutex>& lock);
    bool wakeful() const; // under mutex_

    QueueBudget& budget_;
    const std::atomic<bool>& abort_;
    const uint32_t abortStatus_;
    Finish finish_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    bool closed_ = false;
    bool refusing_ = false; // failed or aborted: no more work taken
    uint32_t status_ = 0;
    bool ended_ = false;
    bool waiting_ = false; // the lane sleeps until enough audio waits
    size_t queuedBytes_ = 0;
};

} // namespace vx
