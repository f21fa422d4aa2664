#pragma once
// The newest part of a byte stream in a ring of fixed size, each byte known by its
// position in the stream. A ring, because the stream moves on by a read at a time: a
// buffer that dropped its oldest bytes by moving the rest would move megabytes per read.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx {

class StreamTail {
public:
    explicit StreamTail(size_t capacity);

    // Empties the tail; the next byte appended has position at.
    void Restart(uint64_t at);
    // Adds bytes at the end; the oldest beyond the capacity drop out.
    void Append(const uint8_t* data, size_t bytes);

    uint64_t Start() const { return end_ - size_; }
    uint64_t End() const { return end_; }

    // Whether the bytes from position at on equal data; the range lies in [Start, End).
    bool Equals(uint64_t at, const uint8_t* data, size_t bytes) const;
    // The position of the last nonzero byte in [from, before); false when all are zero.
    bool LastNonZero(uint64_t from, uint64_t before, uint64_t& position) const;

private:
    size_t index(uint64_t position) const { return size_t(position % capacity_); }

    std::unique_ptr<uint8_t[]> ring_;
    size_t capacity_;
    size_t size_ = 0;
    uint64_t end_ = 0;
};

} // namespace vx
