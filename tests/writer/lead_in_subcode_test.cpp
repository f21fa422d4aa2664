/*
 * Checks that CD-Text packs become lead-in R-W subcode. Each 18-byte pack is split into 24 six-bit
 * symbols with the P and Q bits clear. LeadInSubcode hands the symbols out 40 packs at a time,
 * cycling through its packs. The free PackToSubcode is the reference the class's packets are
 * compared against, and sixBitGroups is an independent bit-by-bit version of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "writer/lead_in_subcode.h"

namespace vx {
namespace {

// Packs whose bytes differ from pack to pack and from byte to byte.
std::vector<CdTextPack> numberedPacks(int count) {
    std::vector<CdTextPack> packs(count);
    for (int p = 0; p < count; ++p) {
        for (int i = 0; i < 18; ++i) {
            // The byte value wraps at 256 through the cast.
            packs[p][i] = static_cast<uint8_t>(p * 37 + i * 11 + 5);
        }
    }
    return packs;
}

// The bit stream read six bits at a time, one bit at a time.
std::vector<uint8_t> sixBitGroups(const std::vector<CdTextPack>& packs) {
    // Bits carry across byte and pack boundaries. 18 bytes are 144 bits, so each pack ends exactly
    // on its 24th symbol with nothing left over.
    std::vector<uint8_t> out;
    int bits = 0;
    uint8_t symbol = 0;
    for (const CdTextPack& pack : packs) {
        for (uint8_t byte : pack) {
            for (int b = 7; b >= 0; --b) {
                symbol = static_cast<uint8_t>((symbol << 1) | ((byte >> b) & 1));
                if (++bits == 6) {
                    out.push_back(symbol);
                    symbol = 0;
                    bits = 0;
                }
            }
        }
    }
    return out;
}

TEST(LeadInSubcode, SixBitsABytePandQZero) {
    CdTextPack pack{};
    pack[0] = 0xFF;
    pack[1] = 0x00;
    pack[2] = 0xFF;
    pack[3] = 0x80;
    pack[4] = 0x01;
    pack[5] = 0x8F;
    const std::vector<uint8_t> symbols = PackToSubcode(std::vector<CdTextPack>{pack});
    ASSERT_EQ(symbols.size(), 24u);
    // Worked example: FF 00 FF 80 01 8F read in sixes is 111111 110000 000011 111111 100000 000000
    // 000110 001111, that is 3F 30 03 3F 20 00 06 0F. The twelve zero bytes after it give 16 zero
    // symbols.
    EXPECT_EQ(std::vector<uint8_t>(symbols.begin(), symbols.begin() + 8),
              (std::vector<uint8_t>{0x3F, 0x30, 0x03, 0x3F, 0x20, 0x00, 0x06, 0x0F}));
    EXPECT_EQ(std::vector<uint8_t>(symbols.begin() + 8, symbols.end()),
              std::vector<uint8_t>(16, 0));

    const auto packs = numberedPacks(7);
    const std::vector<uint8_t> all = PackToSubcode(packs);
    EXPECT_EQ(all, sixBitGroups(packs));
    for (uint8_t s : all) {
        // Each symbol carries six bits only, so the two top bits, P and Q, are zero.
        EXPECT_EQ(s & 0xC0, 0);
    }
}

// 40 packs at a time, from the first pack again after the last, for as long as asked.
TEST(LeadInSubcode, PacketsRepeatThePacks) {
    for (const int count : {1, 5, 7, 40, 41, 256}) {
        SCOPED_TRACE(count);
        const auto packs = numberedPacks(count);
        const std::vector<uint8_t> symbols = PackToSubcode(packs);
        LeadInSubcode lead;
        lead.PackToSubcode(packs);
        for (int call = 0; call < 9; ++call) {
            const auto packet = lead.NextLeadInPackets();
            // 960 bytes are 40 packs of 24 symbols.
            ASSERT_EQ(packet.size(), 960u);
            for (int k = 0; k < 40; ++k) {
                // Packs continue across calls. With 7 packs, call 1's first pack is 40 % 7 = 5;
                // with 256 packs, the nine calls' 360 packs wrap once.
                const int p = (call * 40 + k) % count;
                ASSERT_TRUE(std::equal(packet.begin() + k * 24, packet.begin() + k * 24 + 24,
                                       symbols.begin() + p * 24))
                    << "call " << call << ", pack " << k;
            }
        }
    }
}

TEST(LeadInSubcode, NewPacksStartFromTheirFirst) {
    LeadInSubcode lead;
    lead.PackToSubcode(numberedPacks(7));
    lead.NextLeadInPackets();
    const auto other = numberedPacks(3);
    lead.PackToSubcode(other);
    const auto packet = lead.NextLeadInPackets();
    const auto symbols = PackToSubcode(other);
    EXPECT_TRUE(std::equal(symbols.begin(), symbols.end(), packet.begin()));
    // Offset 72 is the fourth pack, which with three packs is the first one again.
    EXPECT_TRUE(std::equal(symbols.begin(), symbols.begin() + 24, packet.begin() + 72));
}

TEST(LeadInSubcode, NoPacksGiveEmptySubcode) {
    LeadInSubcode lead;
    EXPECT_TRUE(lead.Empty());
    const auto packet = lead.NextLeadInPackets();
    // The packet length is not checked here, only that no nonzero byte appears.
    EXPECT_TRUE(std::all_of(packet.begin(), packet.end(), [](uint8_t b) { return b == 0; }));
}

} // namespace
} // namespace vx
