#pragma once
// Where the commands a job did not wait for leave their failures. The command threads
// post; the job's side reads, so the observer hears of them only from the job's thread.
// The job and its command threads share it, so a command may end after the job is gone.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace vx {

class CommandMailbox {
public:
    // A command started that will post once when it ends.
    void CommandStarted();
    // The command ended; a failure carries its message, a success an empty one.
    void CommandEnded(const QString& failure);

    // Cheap enough to ask after every block.
    bool HasMail() const { return hasMail_.load(std::memory_order_acquire); }
    // The failures posted so far, oldest first.
    std::vector<QString> Take();
    // Blocks until a failure is posted or no command is running; empty when none will come.
    std::vector<QString> WaitForMail();

private:
    std::vector<QString> takeLocked();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<QString> failures_;
    int running_ = 0;
    std::atomic<bool> hasMail_{false};
};

} // namespace vx
