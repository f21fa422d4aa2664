#pragma once
// Where each track of a session starts and how long it is, counted in blocks from the
// start of the two-second pregap (track 1 starts at 150).

#include <array>
#include <cstdint>

namespace vx {

inline constexpr int kMaxSessionTracks = 99;

struct TrackTable {
    int32_t count = 0;
    // 1-based: start[k] for track k, start[count + 1] the end of the last track.
    std::array<int32_t, kMaxSessionTracks + 2> start{};
    std::array<int32_t, kMaxSessionTracks + 2> length{};
    int32_t total = 0; // the lengths and the pregap
};

} // namespace vx
