// A closed virtual disc's cue file lies in the user's folder, where anything may change it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cd/virtual_disc_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vx::DiscLayout layout;
    std::string error;
    if (!vx::ParseImageCue(text, 100000, layout, &error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    int32_t previous = -1;
    for (const vx::DiscTrack& t : layout.tracks) {
        if (t.start <= previous && !(t.start == 0 && previous < 0))
            __builtin_trap();
        previous = t.start;
    }
    if (layout.tracks.empty() || layout.leadOut <= layout.tracks.back().start)
        __builtin_trap();
    return 0;
}
