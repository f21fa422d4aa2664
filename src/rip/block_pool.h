#pragma once
// Buffers for the copies of blocks on their way to the encoders, used again and again: a
// fresh allocation per block costs page faults and, freed on another thread, lets the
// reader's arena grow.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vx {

class BlockPool {
public:
    // Keeps at most keepBytes of returned buffers; more are freed.
    explicit BlockPool(size_t keepBytes) : keepBytes_(keepBytes) {}

    // A copy of data in a buffer of the pool, or a new one.
    std::vector<uint8_t> Copy(const uint8_t* data, size_t bytes);
    // Back to the pool.
    void Give(std::vector<uint8_t>&& buffer);
    size_t KeptBytes() const;

private:
    const size_t keepBytes_;
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> free_;
    size_t keptBytes_ = 0;
};

} // namespace vx
