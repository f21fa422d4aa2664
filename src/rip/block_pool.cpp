/*
 * Recycles byte buffers under one mutex: Copy reuses the most recently returned buffer, and Give
 * keeps returned buffers while their total capacity stays within the limit.
 */
#include "rip/block_pool.h"

namespace vx {

std::vector<uint8_t> BlockPool::Copy(const uint8_t* data, size_t bytes) {
    std::vector<uint8_t> buffer;
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            buffer = std::move(free_.back());
            free_.pop_back();
            keptBytes_ -= buffer.capacity();
        }
    }
    buffer.assign(data, data + bytes);
    return buffer;
}

void BlockPool::Give(std::vector<uint8_t>&& buffer) {
    std::vector<uint8_t> gone;
    std::lock_guard lock(mutex_);
    // Example: a 64 KiB limit with 60 KiB kept and an 8 KiB buffer coming back would make 68 KiB,
    // so that buffer is freed.
    if (keptBytes_ + buffer.capacity() > keepBytes_) {
        gone = std::move(buffer); // freed outside the lock
        return;
    }
    keptBytes_ += buffer.capacity();
    free_.push_back(std::move(buffer));
}

size_t BlockPool::KeptBytes() const {
    std::lock_guard lock(mutex_);
    return keptBytes_;
}

} // namespace vx
