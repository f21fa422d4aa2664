#pragma once
// Finding a drive's read offset from a disc in the AccurateRip database: the sectors
// around each track's sector 450, read with no offset, slid sample by sample until a
// window's checksum equals a pressing's frame-450 checksum.

#include <cstdint>
#include <span>
#include <vector>

#include "cd/cdr.h" // kMaxReadOffset
#include "metadata/accuraterip_db.h"
#include "metadata/accuraterip_ids.h"

namespace vx {

// Sectors read around sector 450: enough for the widest offset either way.
inline constexpr uint32_t kArOffsetSectorsBefore = 10;
inline constexpr uint32_t kArOffsetSectors = 2 * kArOffsetSectorsBefore + 1;
// The first sector of the track to read, and how long a track must be.
inline constexpr uint32_t kArOffsetFirstSector = 450 - kArOffsetSectorsBefore;
inline constexpr uint32_t kArOffsetMinTrackSectors = kArOffsetFirstSector + kArOffsetSectors;

// One track's sectors kArOffsetFirstSector.. (kArOffsetSectors of them) as read.
struct ArOffsetWindow {
    size_t audioIndex = 0; // the track's place among the disc's audio tracks
    std::vector<uint8_t> bytes;
};

struct ArOffsetCandidate {
    int32_t offset = 0;      // the correction: read this many samples later
    uint32_t tracks = 0;     // tracks that agree
    uint32_t confidence = 0; // the agreeing entries' confidences, added
};

// Every offset some track agrees on, the best first (most tracks, then confidence).
std::vector<ArOffsetCandidate> FindArReadOffsets(const ArDiscIds& disc,
                                                 std::span<const ArOffsetWindow> windows,
                                                 std::span<const ArPressing> pressings);

} // namespace vx
