/*
 * Keeps the last capacity bytes of a stream in a ring, with stream position p stored at index p
 * modulo capacity, so bytes never move as more are appended. end_ is the position after the newest
 * byte and size_ is how many bytes are held. Equals and LastNonZero walk a range in pieces that
 * stop at the ring's wrap point.
 */
#include "cd/stream_tail.h"

#include <algorithm>
#include <cstring>

namespace vx {

// A capacity of 0 becomes 1, so index() never divides by zero.
StreamTail::StreamTail(size_t capacity)
    : ring_(std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(capacity, 1))),
      capacity_(std::max<size_t>(capacity, 1)) {}

void StreamTail::Restart(uint64_t at) {
    size_ = 0;
    end_ = at;
}

void StreamTail::Append(const uint8_t* data, size_t bytes) {
    if (bytes > capacity_) { // only the last capacity_ bytes stay
        // The skipped prefix still advances end_. With capacity 4 and 10 bytes, end_ moves 6 and
        // the last 4 bytes are copied.
        end_ += bytes - capacity_;
        data += bytes - capacity_;
        bytes = capacity_;
    }
    for (size_t done = 0; done < bytes;) {
        const size_t at = index(end_ + done);
        const size_t n = std::min(bytes - done, capacity_ - at);
        std::memcpy(ring_.get() + at, data + done, n);
        done += n;
    }
    end_ += bytes;
    size_ = std::min(size_ + bytes, capacity_);
}

bool StreamTail::Equals(uint64_t at, const uint8_t* data, size_t bytes) const {
    for (size_t done = 0; done < bytes;) {
        const size_t from = index(at + done);
        const size_t n = std::min(bytes - done, capacity_ - from);
        if (std::memcmp(ring_.get() + from, data + done, n) != 0)
            return false;
        done += n;
    }
    return true;
}

bool StreamTail::LastNonZero(uint64_t from, uint64_t before, uint64_t& position) const {
    while (before > from) {
        // The piece that ends at `before` without crossing the ring's seam.
        const size_t endIndex = index(before - 1) + 1;
        // n is the smaller of what remains and the bytes from ring index 0 up to endIndex, so the
        // piece never wraps.
        const size_t n = size_t(std::min<uint64_t>(before - from, endIndex));
        const uint8_t* piece = ring_.get() + endIndex - n;
        for (size_t i = n; i > 0; --i) {
            if (piece[i - 1] != 0) {
                position = before - n + i - 1;
                return true;
            }
        }
        before -= n;
    }
    return false;
}

} // namespace vx
