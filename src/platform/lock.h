#pragma once
// The program's lock and event. The lock may be taken again by the thread that holds it,
// as the original mutex could; waits are unbounded.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vx {

class CLock {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
    bool TryLock() { return mutex_.try_lock(); }

    // BasicLockable, so std::lock_guard and std::unique_lock work on it.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    std::recursive_mutex mutex_;
};

// A signalled/non-signalled flag threads can wait on. A manual-reset event stays signalled
// until Reset; an auto-reset event releases one waiter and turns itself off.
class CEvent {
public:
    enum class Reset { Manual, Auto };

    explicit CEvent(Reset mode = Reset::Manual, bool initiallySet = false)
        : autoReset_(mode == Reset::Auto), set_(initiallySet) {}

    void Set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        if (autoReset_)
            cv_.notify_one();
        else
            cv_.notify_all();
    }

    void ResetEvent() {
        std::lock_guard lock(mutex_);
        set_ = false;
    }

    bool IsSet() {
        std::lock_guard lock(mutex_);
        return set_;
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return set_; });
        consume();
    }

    // True when the event was signalled within the time.
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [&] { return set_; }))
            return false;
        consume();
        return true;
    }

private:
    void consume() {
        if (autoReset_)
            set_ = false;
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    const bool autoReset_;
    bool set_;
};

} // namespace vx
