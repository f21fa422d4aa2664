// A full TOC comes from the drive: any bytes must give a TOC block or a clean refusal.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cd/toc_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDDA_FULLTOC full;
    std::memset(&full, 0, sizeof full);
    std::memcpy(&full, data, size < sizeof full ? size : sizeof full);
    CDDA_TOC toc;
    if (vx::TocFromFullToc(full, toc)) {
        if (!vx::TocTrackRangeValid(toc))
            __builtin_trap();
        for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t)
            if (toc.entries[t].lengthSectors == 0)
                __builtin_trap();
    }
    return 0;
}
