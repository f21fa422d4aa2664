#pragma once
// Hands each fuzz input to a reader as a real file: an in-memory file reached by path.

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace vx::fuzz {

inline const std::string& InputFilePath(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("wave-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        __builtin_trap();
    return path;
}

} // namespace vx::fuzz
