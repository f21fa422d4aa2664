// A cue sheet reaches the virtual recorder from the host: any bytes must give a disc that
// fits the capacity or a refusal with sense.

#include <cstddef>
#include <cstdint>

#include "cd/virtual_cue_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::DiscLayout layout;
    const int32_t capacity = 4500;
    const vx::CueSheetVerdict v = vx::ParseCueSheet(data, size, capacity, layout);
    if (!v.ok) {
        if (v.sense.key == 0)
            __builtin_trap();
        return 0;
    }
    if (layout.tracks.empty() || layout.leadOut > capacity)
        __builtin_trap();
    int32_t previous = -151;
    for (size_t i = 0; i < layout.tracks.size(); ++i) {
        const vx::DiscTrack& t = layout.tracks[i];
        if (t.number != int(i) + 1 || t.start <= previous || t.start >= layout.leadOut)
            __builtin_trap();
        previous = t.start;
    }
    return 0;
}
