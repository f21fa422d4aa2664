#pragma once
// Buffered writes to a file with every failure noticed (a full disk shows at write,
// flush or close time).

#include <cstdint>
#include <cstdio>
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
    FILE* file_ = nullptr;
    bool failed_ = false;
};

} // namespace vx::plugin
