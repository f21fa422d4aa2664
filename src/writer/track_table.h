#pragma once
// Where each track of a recording lies, in blocks counted from the start of the two-second
// pregap. The recording job fills it with the cue sheet and hands a copy to the write ring.

#include <array>
#include <cstdint>

namespace vx {

inline constexpr int kMaxRecordedTracks = 99;

// Track numbers index the arrays directly (1-based; entry 0 is unused). start has room for
// start[count + 1], the end of the last track, even with 99 tracks.
struct TrackTable {
    int32_t count = 0;
    std::array<int32_t, kMaxRecordedTracks + 2> start{};  // start[1] = 150
    std::array<int32_t, kMaxRecordedTracks + 1> length{}; // blocks of each track
    int32_t total = 0;                                    // all tracks' blocks + 150
};

} // namespace vx
