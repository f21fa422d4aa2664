#include "platform/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/file_identity.h"

namespace vx {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(25);

int openLockFile(const std::string& path) {
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0 || errno != EACCES)
        return fd;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EACCES; // the folder refuses a new file
        return -1;
    }
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); // still takes a lock
    if (fd >= 0 || errno != EACCES)
        return fd;
    // Not even readable: no holder made it so (they create it 0666), so it is a leftover.
    if (::unlink(path.c_str()) == 0)
        return ::open(path.c_str(), flags, 0666);
    errno = EACCES;
    return -1;
}

} // namespace

bool FileLock::Lock(std::chrono::milliseconds wait) {
    Unlock();
    timedOut_ = false;
    error_.clear();
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = openLockFile(path_);
        if (fd < 0) {
            const int code = errno;
            error_ = "cannot create the lock file " + path_ + " (" + std::strerror(code) + ")";
            if (code == EACCES || code == EPERM || code == EROFS)
                error_ += "; check that its folder may be written";
            return false;
        }
        bool locked = false;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                locked = true;
                break;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error_ = "cannot lock " + path_ + " (" + std::strerror(errno) + ")";
                ::close(fd);
                return false;
            }
            if (std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(kPoll);
        }
        if (!locked) {
            ::close(fd);
            timedOut_ = true;
            error_ = "another program is holding the lock " + path_;
            return false;
        }
        // A holder removes the file as it unlocks: a lock on the removed file guards nothing.
        if (NameLeadsTo(path_, fd)) {
            fd_ = fd;
            return true;
        }
        ::close(fd); // the holder removed it meanwhile: lock the one the name leads to now
    }
}

void FileLock::Unlock() {
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str()); // while still held, so no one locks a file about to vanish
    ::close(fd_);
    fd_ = -1;
}

} // namespace vx
