/*
 * Expands CD-Text packs into six-bit sub-channel symbols and hands them out in fixed-size packets
 * that cycle through the packs. The member PackToSubcode stores the symbols and rewinds to the
 * first pack. Each NextLeadInPackets call copies the next 40 packs, wrapping back to the first.
 */
#include "writer/lead_in_subcode.h"

#include <algorithm>

namespace vx {

std::vector<uint8_t> PackToSubcode(std::span<const CdTextPack> packs) {
    std::vector<uint8_t> symbols;
    symbols.reserve(packs.size() * kSubcodeSymbolsPerPack);
    for (const CdTextPack& pack : packs) {
        // 18 bytes are six groups of three bytes, each four symbols.
        for (size_t i = 0; i < pack.size(); i += 3) {
            const uint8_t a = pack[i];
            const uint8_t b = pack[i + 1];
            const uint8_t c = pack[i + 2];
            // The bytes FF 00 FF become the symbols 3F 30 03 3F.
            symbols.push_back(a >> 2);
            symbols.push_back(static_cast<uint8_t>(((a & 0x03) << 4) | (b >> 4)));
            symbols.push_back(static_cast<uint8_t>(((b & 0x0F) << 2) | (c >> 6)));
            symbols.push_back(c & 0x3F);
        }
    }
    return symbols;
}

void LeadInSubcode::PackToSubcode(std::span<const CdTextPack> packs) {
    // The qualified call is needed because the member's own name hides the free function.
    // Resetting nextPack_ makes each conversion start its cycle at pack 0.
    symbols_ = vx::PackToSubcode(packs);
    nextPack_ = 0;
}

std::array<uint8_t, kLeadInPacketBytes> LeadInSubcode::NextLeadInPackets() {
    std::array<uint8_t, kLeadInPacketBytes> packet{};
    // Trailing symbols that do not make a whole pack are ignored.
    const size_t packCount = symbols_.size() / kSubcodeSymbolsPerPack;
    if (packCount == 0) {
        return packet;
    }
    for (size_t at = 0; at < packet.size(); at += kSubcodeSymbolsPerPack) {
        std::copy_n(symbols_.begin() + nextPack_ * kSubcodeSymbolsPerPack, kSubcodeSymbolsPerPack,
                    packet.begin() + at);
        // With three packs, one call copies packs 0, 1, 2, 0, … and leaves nextPack_ at 40 % 3 = 1
        // for the next call.
        nextPack_ = (nextPack_ + 1) % packCount;
    }
    return packet;
}

} // namespace vx
