// The emulated drive's cue sheet parser: a test may hand it any file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cue_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::emu::CueSheet sheet;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!vx::emu::ParseCueSheet(text, sheet, &error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    // What the layout relies on: tracks in a file, numbered upwards, each with INDEX 01.
    int previous = 0;
    for (const vx::emu::CueTrack& t : sheet.tracks) {
        if (!t.index1 || t.file < 0 || size_t(t.file) >= sheet.files.size() ||
            (previous && t.number != previous + 1) || (t.index0 && *t.index0 > *t.index1))
            __builtin_trap();
        previous = t.number;
    }
    if (sheet.tracks.empty() || sheet.tracks.size() > size_t(vx::emu::kMaxTracks))
        __builtin_trap();
    return 0;
}
