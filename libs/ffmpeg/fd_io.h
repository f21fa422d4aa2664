#pragma once
// libavformat reads a file through this context and never by name: reads and seeks go to
// the descriptor, and no protocol gets a chance to interpret a name.

#include <cstdint>

#include "input_file.h"

struct AVIOContext;

namespace vx {

class FdIo {
public:
    FdIo() = default;
    ~FdIo();
    FdIo(const FdIo&) = delete;
    FdIo& operator=(const FdIo&) = delete;

    // Takes the descriptor; false when memory runs out or its size cannot be learnt.
    bool Open(InputFd fd);
    AVIOContext* Context() const { return io_; }
    int64_t Size() const { return size_; }

private:
    static int read(void* opaque, uint8_t* buffer, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    InputFd fd_;
    AVIOContext* io_ = nullptr;
    int64_t size_ = 0;
};

} // namespace vx
