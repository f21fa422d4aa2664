/*
 * Wraps a stdio stream with a 64 KB full buffer and tracks whether the last transfer was a read or
 * a write. Switching direction then inserts the zero-offset fseek that stdio requires between the
 * two. Seek clears both flags because it is itself such a positioning call. Size flushes pending
 * writes first so that fstat counts them.
 */
#include "encode/buffered_file.h"

#include <sys/stat.h>

namespace vx {
namespace {
constexpr size_t kBufferBytes = 64 * 1024;
}

bool BufferedFile::Open(const char* path, Mode mode) {
    Close();
    const char* how = "rb";
    switch (mode) {
    case Mode::Read:
        how = "rb";
        break;
    case Mode::ReadWrite:
        how = "r+b";
        break;
    case Mode::CreateReadWrite:
        how = "w+b";
        break;
    case Mode::CreateWrite:
        how = "wb";
        break;
    }
    file_ = std::fopen(path, how);
    if (!file_)
        return false;
    struct stat st {};
    // A directory can open for reading; it is refused here so that Read and Write only ever see
    // regular streams.
    if (fstat(fileno(file_), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    // setvbuf must come before any transfer on the stream, hence directly after the open.
    std::setvbuf(file_, nullptr, _IOFBF, kBufferBytes);
    lastWasRead_ = lastWasWrite_ = false;
    return true;
}

size_t BufferedFile::Read(void* buffer, size_t bytes) {
    if (!file_ || bytes == 0)
        return 0;
    // Switching from writing to reading needs a positioning call in between.
    if (lastWasWrite_ && std::fseek(file_, 0, SEEK_CUR) != 0)
        return 0;
    lastWasWrite_ = false;
    lastWasRead_ = true;
    return std::fread(buffer, 1, bytes, file_);
}

size_t BufferedFile::Write(const void* data, size_t bytes) {
    if (!file_ || bytes == 0)
        return 0;
    if (lastWasRead_ && std::fseek(file_, 0, SEEK_CUR) != 0)
        return 0;
    lastWasRead_ = false;
    lastWasWrite_ = true;
    return std::fwrite(data, 1, bytes, file_);
}

bool BufferedFile::Seek(int64_t offset) {
    if (!file_ || offset < 0)
        return false;
    lastWasRead_ = lastWasWrite_ = false;
    return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

int64_t BufferedFile::Tell() const {
    return file_ ? static_cast<int64_t>(ftello(file_)) : -1;
}

int64_t BufferedFile::Size() const {
    if (!file_)
        return -1;
    if (lastWasWrite_ && std::fflush(file_) != 0)
        return -1;
    struct stat st {};
    if (fstat(fileno(file_), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool BufferedFile::Flush() {
    return file_ && std::fflush(file_) == 0;
}

bool BufferedFile::Close() {
    if (!file_)
        return true;
    // fclose writes out the buffer, so a failed last write shows only here; file_ is cleared
    // either way because the stream is gone after fclose.
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

} // namespace vx
