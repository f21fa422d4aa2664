#pragma once
// A fixed-size ring of bytes: the send and receive queues of a connection.

#include <cstdint>
#include <vector>

namespace vx {

class ByteRing {
public:
    explicit ByteRing(uint32_t capacity) : bytes_(capacity) {}

    uint32_t Capacity() const { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t Count() const { return count_; }
    uint32_t Space() const { return Capacity() - count_; }

    // The byte at index from the front; the caller keeps index below Count().
    uint8_t At(uint32_t index) const { return bytes_[(read_ + index) % Capacity()]; }

    // Appends all of the data or nothing; false when it does not fit.
    bool Append(const void* data, uint32_t length);
    uint32_t Peek(void* out, uint32_t length) const;
    void Drop(uint32_t length);
    void Clear() { read_ = count_ = 0; }

    // The contiguous free span after the last byte (for receiving in place) and the
    // contiguous queued span at the front (for sending in place).
    uint8_t* FreeSpan(uint32_t& length);
    void Commit(uint32_t length) { count_ += length; }
    const uint8_t* QueuedSpan(uint32_t& length) const;

private:
    std::vector<uint8_t> bytes_;
    uint32_t read_ = 0;
    uint32_t count_ = 0;
};

} // namespace vx
