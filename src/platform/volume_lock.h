#pragma once
// Keeping the system off a recorder's disc while it records: an exclusive open (O_EXCL) of
// the drive's block device, which the kernel refuses while the disc is mounted and which
// keeps it from being mounted until released.

#include <string>

namespace vx {

class VolumeLock {
public:
    VolumeLock() = default;
    ~VolumeLock() { Unlock(); }
    VolumeLock(const VolumeLock&) = delete;
    VolumeLock& operator=(const VolumeLock&) = delete;

    // Takes the lock on blockDevice; taking it again first lets the old one go. False with
    // the reason in error when the device is in use or cannot be opened.
    bool Lock(const std::string& blockDevice, std::string* error);
    void Unlock();
    bool IsLocked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace vx
