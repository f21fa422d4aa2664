#pragma once
// CD-Text packs in raw P-W lead-in data, as a recorder receives them: each 96-byte block
// holds four 24-byte packs; every byte carries 6 bits of the pack stream in its low bits,
// most significant first, without interleaving, so 24 bytes give one 18-byte pack.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

// One pack: type, track number, sequence number, block and character position, 12 text
// bytes, CRC (high byte first).
inline constexpr size_t kCdTextPackBytes = 18;
using CdTextPack = std::array<uint8_t, kCdTextPackBytes>;

// CRC-16 (polynomial 1021h, initial 0) of bytes 0-15, ones' complement, as stored in bytes
// 16-17 high byte first.
uint16_t CdTextPackCrc(const uint8_t* pack);
inline uint16_t CdTextPackCrc(const CdTextPack& pack) {
    return CdTextPackCrc(pack.data());
}

// One copy of the pack set the lead-in repeats: packs with a good CRC and a CD-Text pack
// type (80h-8Fh), each block and sequence number once, in block and sequence order. Empty
// when the data holds none. At most 8 blocks of 256 packs.
std::vector<CdTextPack> RecoverCdTextPacks(const uint8_t* subcode, size_t size);

} // namespace vx
