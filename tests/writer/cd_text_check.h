#pragma once
// Checks shared by the CD-Text suites, written apart from the code they check.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "writer/cd_text_packs.h"

namespace vx::test {

// CRC-16/XMODEM (polynomial 1021h, initial 0, no reflection) bit by bit.
inline uint16_t Crc16Xmodem(const uint8_t* data, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const uint32_t in = (data[i] >> bit) & 1u;
            const uint32_t top = (crc >> 15) & 1u;
            crc = (crc << 1) & 0xFFFF;
            if (in ^ top) {
                crc ^= 0x1021;
            }
        }
    }
    return static_cast<uint16_t>(crc);
}

// Every pack's bytes 16-17 hold the inverted CRC of bytes 0-15, high byte first.
inline void ExpectPackCrcs(const std::vector<CdTextPack>& packs) {
    for (size_t i = 0; i < packs.size(); ++i) {
        const uint16_t crc = Crc16Xmodem(packs[i].data(), 16) ^ 0xFFFF;
        EXPECT_EQ(packs[i][16], crc >> 8) << "pack " << i;
        EXPECT_EQ(packs[i][17], crc & 0xFF) << "pack " << i;
    }
}

} // namespace vx::test
