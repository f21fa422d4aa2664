#pragma once
// Reading and writing the big-endian fields of SCSI command blocks and replies, one byte at
// a time, so no layout or alignment of the host matters.

#include <cstdint>

namespace vx {

constexpr uint16_t GetBe16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

constexpr uint32_t GetBe24(const uint8_t* p) {
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

constexpr uint32_t GetBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

constexpr uint64_t GetBe64(const uint8_t* p) {
    return (uint64_t(GetBe32(p)) << 32) | GetBe32(p + 4);
}

constexpr void PutBe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

constexpr void PutBe24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

constexpr void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

} // namespace vx
