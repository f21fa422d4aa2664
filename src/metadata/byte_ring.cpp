/*
 * The queued bytes start at read_ and run for count_ bytes, wrapping at Capacity(). Append and
 * Peek copy in at most two pieces around the end of the buffer. Drop advances read_. FreeSpan with
 * Commit, and QueuedSpan with Drop, let a caller receive or send in place.
 */
#include "metadata/byte_ring.h"

#include <algorithm>
#include <cstring>

namespace vx {

bool ByteRing::Append(const void* data, uint32_t length) {
    if (length > Space())
        return false;
    const auto* in = static_cast<const uint8_t*>(data);
    // The max guards the modulo for a zero-capacity ring, where only length 0 passes the check and
    // the loop never runs.
    uint32_t write = (read_ + count_) % std::max<uint32_t>(Capacity(), 1);
    for (uint32_t done = 0; done < length;) {
        // Copies up to the buffer's end, then wraps: capacity 8, write at 6, length 4 copies 2
        // bytes, then 2 at 0.
        const uint32_t n = std::min(length - done, Capacity() - write);
        std::memcpy(bytes_.data() + write, in + done, n);
        done += n;
        write = (write + n) % Capacity();
    }
    count_ += length;
    return true;
}

uint32_t ByteRing::Peek(void* out, uint32_t length) const {
    length = std::min(length, count_);
    auto* dst = static_cast<uint8_t*>(out);
    uint32_t pos = read_;
    for (uint32_t done = 0; done < length;) {
        const uint32_t n = std::min(length - done, Capacity() - pos);
        std::memcpy(dst + done, bytes_.data() + pos, n);
        done += n;
        pos = (pos + n) % Capacity();
    }
    return length;
}

void ByteRing::Drop(uint32_t length) {
    length = std::min(length, count_);
    if (length == 0)
        return;
    read_ = (read_ + length) % Capacity();
    count_ -= length;
    // An empty ring restarts at 0, so the next FreeSpan offers the whole buffer in one span.
    if (count_ == 0)
        read_ = 0;
}

uint8_t* ByteRing::FreeSpan(uint32_t& length) {
    if (Space() == 0) {
        length = 0;
        return nullptr;
    }
    const uint32_t write = (read_ + count_) % Capacity();
    // When the queue is not wrapped, free space runs to the buffer's end; otherwise it ends at
    // read_. Capacity 8, read 2, count 3 gives write 5 and length 3.
    length = write >= read_ && count_ < Capacity() ? Capacity() - write : read_ - write;
    length = std::min(length, Space());
    return bytes_.data() + write;
}

const uint8_t* ByteRing::QueuedSpan(uint32_t& length) const {
    // Stops at the buffer's end; the wrapped rest comes in the next call after Drop.
    length = std::min(count_, Capacity() - read_);
    return bytes_.data() + read_;
}

} // namespace vx
