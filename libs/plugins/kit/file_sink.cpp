#include "file_sink.h"

#include <fcntl.h>

namespace vx::plugin {
namespace {

constexpr size_t kBufferBytes = 1 << 20;
constexpr int64_t kWritebackStep = 2 << 20;

} // namespace

bool FileSink::Open(const std::string& path) {
    Close();
    failed_ = false;
    position_ = writebackFrom_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        return false;
    // stdio would pick a buffer of the file system's block size given none of its own.
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
    return true;
}

bool FileSink::Write(const void* data, size_t size) {
    if (!file_ || failed_)
        return false;
    if (size && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
    position_ += static_cast<int64_t>(size);
    if (!failed_ &&
        position_ - writebackFrom_ >= kWritebackStep + static_cast<int64_t>(kBufferBytes))
        startWriteback();
    return !failed_;
}

void FileSink::startWriteback() {
    // The last buffer's worth may not have reached the kernel yet: it goes with the next
    // request. Only a request: what fails to reach the disk fails the flush at the end.
    const int64_t end = position_ - static_cast<int64_t>(kBufferBytes);
    ::sync_file_range(fileno(file_), writebackFrom_, end - writebackFrom_, SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = end;
}

int64_t FileSink::Position() const {
    return file_ ? ftello(file_) : -1;
}

bool FileSink::Seek(int64_t offset) {
    if (!file_ || fseeko(file_, offset, SEEK_SET) != 0)
        failed_ = true;
    else
        position_ = offset;
    return !failed_;
}

bool FileSink::Close() {
    if (!file_)
        return !failed_;
    if (std::fflush(file_) != 0)
        failed_ = true;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace vx::plugin
