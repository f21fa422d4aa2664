/*
 * Gives libavformat an AVIOContext whose reads and seeks go straight to an owned descriptor,
 * through two static callbacks that get this object as their opaque pointer. Open records the file
 * size with fstat, to answer AVSEEK_SIZE queries, and allocates the 64 KiB buffer with av_malloc,
 * as avio_alloc_context requires. The callbacks hold a raw pointer to this object, so the FdIo
 * must outlive every use of the context.
 */
#include "fd_io.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace vx {
namespace {

constexpr int kBufferSize = 64 * 1024;

} // namespace

FdIo::~FdIo() {
    if (io_) {
        av_freep(&io_->buffer); // libavformat may have swapped in a buffer of its own
        avio_context_free(&io_);
    }
}

bool FdIo::Open(InputFd fd) {
    fd_ = std::move(fd);
    struct stat st {};
    if (!fd_.IsOpen() || ::fstat(fd_.Get(), &st) != 0)
        return false;
    size_ = st.st_size;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer)
        return false;
    // write_flag 0 and no write callback, so the context can only read.
    io_ = avio_alloc_context(buffer, kBufferSize, 0, this, &FdIo::read, nullptr, &FdIo::seek);
    if (!io_) {
        av_free(buffer);
        return false;
    }
    return true;
}

int FdIo::read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<FdIo*>(opaque);
    // Retries when a signal interrupts the read. A read of 0 bytes is reported as AVERROR_EOF, and
    // any other errno becomes an AVERROR code.
    for (;;) {
        const ssize_t n = ::read(self->fd_.Get(), buffer, static_cast<size_t>(size));
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t FdIo::seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<FdIo*>(opaque);
    // A size query is answered from the fstat taken at Open, without moving the file position.
    if (whence & AVSEEK_SIZE)
        return self->size_;
    // AVSEEK_FORCE is only a hint, so it is cleared before whence is compared with the three lseek
    // modes.
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return AVERROR(EINVAL);
    const off_t at = ::lseek(self->fd_.Get(), static_cast<off_t>(offset), whence);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

} // namespace vx
