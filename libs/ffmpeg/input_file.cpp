/*
 * Implements the self-closing descriptor and the checked open. OpenInputFile opens without
 * blocking, then runs fstat on the descriptor it got rather than on the name, so the check applies
 * to the very file that was opened. It refuses anything but a regular file with a message naming
 * its kind, then clears O_NONBLOCK so that later reads behave normally. On every failure the local
 * InputFd goes out of scope and closes the descriptor.
 */
#include "input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

} // namespace

InputFd::~InputFd() {
    if (fd_ >= 0)
        ::close(fd_);
}

// The self-check keeps a self-move from closing the descriptor and then taking it back closed.
InputFd& InputFd::operator=(InputFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

// Hands ownership to the caller. The object is left closed, so its destructor does nothing.
int InputFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

InputFd OpenInputFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "cannot read \"" + path + "\": " + why;
        return InputFd();
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    InputFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.IsOpen())
        return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail(std::string("it is ") + kindOf(st.st_mode));
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(std::strerror(errno));
    return fd;
}

} // namespace vx
