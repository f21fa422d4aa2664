// Lead-in sub-channel data comes from the host: any bytes must give sound packs or none.

#include <cstddef>
#include <cstdint>

#include "cd/cd_text_subcode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto packs = vx::RecoverCdTextPacks(data, size);
    if (packs.size() > 8 * 256 || packs.size() > size / 24)
        __builtin_trap();
    for (const vx::CdTextPack& p : packs) {
        const uint16_t crc = uint16_t((p[16] << 8) | p[17]);
        if (p[0] < 0x80 || p[0] > 0x8F || crc != vx::CdTextPackCrc(p.data()))
            __builtin_trap();
    }
    return 0;
}
