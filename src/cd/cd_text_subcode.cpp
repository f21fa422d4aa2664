/*
 * Recovers CD-Text packs from raw P-W subcode. Each 24-byte group is unpacked into an 18-byte
 * pack, filtered by pack type and CRC, then deduplicated by block and sequence number.
 */
#include "cd/cd_text_subcode.h"

#include <algorithm>
#include <map>

namespace vx {

namespace {

constexpr size_t kSymbolsPerPack = 24;

// Every symbol adds 6 bits; whenever 8 or more are held, the top 8 become the next byte. After two
// symbols 12 bits are held, one byte comes out and 4 remain. 24 symbols give 144 bits, exactly 18
// bytes.
CdTextPack unpack(const uint8_t* symbols) {
    CdTextPack pack{};
    uint32_t bits = 0;
    int held = 0;
    size_t out = 0;
    for (size_t i = 0; i < kSymbolsPerPack; ++i) {
        bits = (bits << 6) | (symbols[i] & 0x3F);
        held += 6;
        if (held >= 8) {
            held -= 8;
            pack[out++] = uint8_t(bits >> held);
        }
    }
    return pack;
}

} // namespace

// Checks bytes 0-15 most significant bit first, as a 16-bit shift register.
uint16_t CdTextPackCrc(const uint8_t* pack) {
    uint16_t crc = 0;
    for (size_t i = 0; i < 16; ++i) {
        crc ^= uint16_t(pack[i] << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return uint16_t(~crc);
}

std::vector<CdTextPack> RecoverCdTextPacks(const uint8_t* subcode, size_t size) {
    // Keyed by block number (byte 3, bits 4-6) and sequence number (byte 2): the first
    // good copy of each wins, and the order comes out right whatever pack the data
    // started with.
    std::map<std::pair<int, int>, CdTextPack> found;
    if (subcode == nullptr)
        return {};
    // A trailing group shorter than 24 bytes is ignored: a size of 100 gives 4 packs and drops 4
    // bytes.
    const size_t packs = size / kSymbolsPerPack;
    for (size_t i = 0; i < packs; ++i) {
        const CdTextPack pack = unpack(subcode + i * kSymbolsPerPack);
        if (pack[0] < 0x80 || pack[0] > 0x8F)
            continue;
        const uint16_t crc = uint16_t((pack[16] << 8) | pack[17]);
        if (crc != CdTextPackCrc(pack.data()))
            continue;
        // try_emplace leaves an existing entry untouched, so a later duplicate is discarded.
        found.try_emplace({(pack[3] >> 4) & 0x07, pack[2]}, pack);
    }
    std::vector<CdTextPack> result;
    result.reserve(found.size());
    for (const auto& [key, pack] : found)
        result.push_back(pack);
    return result;
}

} // namespace vx
