#pragma once
// A buffered binary file with explicit error results, for the WAV classes. Reads and writes
// report how many bytes moved; nothing throws.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vx {

class BufferedFile {
public:
    enum class Mode {
        Read,            // existing file, read only
        ReadWrite,       // existing file, read and write in place
        CreateReadWrite, // created or truncated, read and write
        CreateWrite,     // created or truncated, write only
    };

    BufferedFile() = default;
    ~BufferedFile() { Close(); }
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    bool Open(const char* path, Mode mode);
    bool IsOpen() const { return file_ != nullptr; }

    size_t Read(void* buffer, size_t bytes);
    size_t Write(const void* data, size_t bytes);
    bool Seek(int64_t offset);
    int64_t Tell() const;
    // Size of the file now, or -1.
    int64_t Size() const;
    bool Flush();
    // Writes what is buffered and closes; false when that last write failed.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    bool lastWasWrite_ = false;
    bool lastWasRead_ = false;
};

} // namespace vx
