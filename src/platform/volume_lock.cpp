/*
 * Uses an exclusive O_EXCL open of a block device as the lock, and closing the descriptor releases
 * it.
 */
#include "platform/volume_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vx {

bool VolumeLock::Lock(const std::string& blockDevice, std::string* error) {
    // Lets any earlier lock go first, so a failed Lock leaves nothing locked.
    Unlock();
    fd_ = ::open(blockDevice.c_str(), O_RDONLY | O_NONBLOCK | O_EXCL | O_CLOEXEC);
    if (fd_ < 0) {
        *error = blockDevice + ": cannot lock the volume: " + std::strerror(errno);
        return false;
    }
    return true;
}

void VolumeLock::Unlock() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace vx
