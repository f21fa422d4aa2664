#pragma once
// A lock shared with other processes: flock on a lock file beside the file it guards.
// The kernel releases it when the holder exits or crashes, so a lock file left behind
// (empty, or written by an older version) never blocks anyone; only a live holder does.

#include <chrono>
#include <string>

namespace vx {

class FileLock {
public:
    explicit FileLock(std::string lockPath) : path_(std::move(lockPath)) {}
    ~FileLock() { Unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting at most wait while another process holds it. False, with
    // the reason in Error(), when the lock file cannot be opened or the wait ran out.
    bool Lock(std::chrono::milliseconds wait);
    // Removes the lock file and releases the lock.
    void Unlock();

    bool Held() const { return fd_ >= 0; }
    // Whether the last Lock failed because another process kept holding it.
    bool TimedOut() const { return timedOut_; }
    const std::string& Error() const { return error_; }

private:
    std::string path_;
    int fd_ = -1;
    bool timedOut_ = false;
    std::string error_;
};

} // namespace vx
