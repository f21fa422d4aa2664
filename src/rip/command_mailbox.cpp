/*
 * Counts running commands and collects their failure messages under one mutex. hasMail_ mirrors
 * whether failures are waiting, so HasMail needs no lock. CommandEnded wakes WaitForMail, which
 * returns on a failure or when the count reaches zero.
 */
#include "rip/command_mailbox.h"

#include <utility>

namespace vx {

void CommandMailbox::CommandStarted() {
    std::lock_guard lock(mutex_);
    ++running_;
}

void CommandMailbox::CommandEnded(const QString& failure) {
    {
        std::lock_guard lock(mutex_);
        --running_;
        if (!failure.isEmpty()) {
            failures_.push_back(failure);
            hasMail_.store(true, std::memory_order_release);
        }
    }
    changed_.notify_all();
}

std::vector<QString> CommandMailbox::takeLocked() {
    // Cleared under the lock together with emptying the list, so a failure posted afterwards sets
    // it again.
    hasMail_.store(false, std::memory_order_release);
    return std::exchange(failures_, {});
}

std::vector<QString> CommandMailbox::Take() {
    std::lock_guard lock(mutex_);
    return takeLocked();
}

std::vector<QString> CommandMailbox::WaitForMail() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !failures_.empty() || running_ == 0; });
    return takeLocked();
}

} // namespace vx
