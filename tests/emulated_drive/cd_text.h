#pragma once
// The CD-Text of a disc as the packs READ TOC format 5 returns (block 0, ISO 8859-1).

#include <cstdint>
#include <span>
#include <vector>

#include "disc_image.h"

namespace vx::emu {

// CRC-16/CCITT (x^16 + x^12 + x^5 + 1, start 0) inverted, as sub-Q and CD-Text carry it.
uint16_t SubcodeCrc(std::span<const uint8_t> bytes);

// 18-byte packs: titles, performers and songwriters where any is set, then the three
// size-information packs. Empty when the disc has no text.
std::vector<uint8_t> CdTextPacks(const DiscImage& disc);

} // namespace vx::emu
