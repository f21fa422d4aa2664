#pragma once
// Discs that are hard for a reader that must place every sample exactly on a drive that
// lands off target: digital silence at a track's start, between passages and at its end,
// a short gap, ±1 dither, pregaps, and plain music to compare with.

#include <vector>

#include "cd_image/cue_image.h"

namespace vx::image {

struct HardDisc {
    const char* name;
    ImageDisc disc;
    // Digital silence longer than one read can span, which no data can place exactly.
    bool silenceLongerThanARead = false;
};

std::vector<HardDisc> HardDiscs();

} // namespace vx::image
