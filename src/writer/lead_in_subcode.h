#pragma once
// CD-Text as the R-W sub-channel of the lead-in: each 18-byte pack becomes 24 symbols of
// six bits (one byte each, P and Q zero), and the packs repeat for as long as the lead-in
// lasts.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "writer/cd_text_packs.h"

namespace vx {

inline constexpr int kSubcodeSymbolsPerPack = 24;
inline constexpr int kSubcodeBlockBytes = 96;
// What NextLeadInPackets hands out at a time: 40 packs, ten blocks of sub-channel.
inline constexpr int kLeadInPacketBlocks = 10;
inline constexpr int kLeadInPacketBytes = kLeadInPacketBlocks * kSubcodeBlockBytes;

// Every six bits of the packs, most significant first, as a byte 00xxxxxx. No interleaving.
std::vector<uint8_t> PackToSubcode(std::span<const CdTextPack> packs);

// The lead-in's sub-channel, pack after pack, back to the first pack after the last. One
// recording job's, on its thread.
class LeadInSubcode {
public:
    LeadInSubcode() = default;

    // Converts packs with PackToSubcode; the next packet starts with the first pack.
    void PackToSubcode(std::span<const CdTextPack> packs);

    bool Empty() const { return symbols_.empty(); }

    // The next 40 packs (960 bytes). All zeros while there are no packs.
    std::array<uint8_t, kLeadInPacketBytes> NextLeadInPackets();

private:
    std::vector<uint8_t> symbols_;
    size_t nextPack_ = 0;
};

} // namespace vx
