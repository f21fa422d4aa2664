#pragma once
// Opens an input file by name without ever blocking or following it into a device: the
// name must lead to a regular file. FFmpeg never sees the name, only the descriptor.

#include <string>

namespace vx {

// A descriptor that closes itself.
class InputFd {
public:
    InputFd() = default;
    explicit InputFd(int fd) : fd_(fd) {}
    ~InputFd();
    InputFd(InputFd&& other) noexcept : fd_(other.Release()) {}
    InputFd& operator=(InputFd&& other) noexcept;
    InputFd(const InputFd&) = delete;
    InputFd& operator=(const InputFd&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release();

private:
    int fd_ = -1;
};

// Opens path for reading. A FIFO, a device, a socket or a folder is refused at once (the
// open itself never waits for a writer); the reason, naming the file, goes to *error.
InputFd OpenInputFile(const std::string& path, std::string* error);

} // namespace vx
