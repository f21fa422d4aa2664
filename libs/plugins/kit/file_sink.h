#pragma once
// Buffered writes to a file with every failure noticed (a full disk shows at write,
// flush or close time). Writes reach the file a megabyte at a time, and the kernel is asked
// to start writing them to the disk as the file grows, so that the flush that makes the
// finished file safe has little left to wait for.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace vx::plugin {

class FileSink {
public:
    FileSink() = default;
    ~FileSink() { Close(); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool Open(const std::string& path);
    bool Write(const void* data, size_t size);
    int64_t Position() const;
    bool Seek(int64_t offset);
    // Flushes and closes; false when anything failed since Open.
    bool Close();

private:
    void startWriteback();

    std::unique_ptr<char[]> buffer_; // stdio's, kept for the next file
    FILE* file_ = nullptr;
    bool failed_ = false;
    int64_t position_ = 0;
    int64_t writebackFrom_ = 0; // where the next request to write to the disk starts
};

} // namespace vx::plugin
