#pragma once
// The session-at-once cue sheet of an audio CD and its track table: one pregap of two
// seconds, the tracks back to back with no gaps, the lead-out after the last block.

#include <QString>
#include <cstdint>
#include <span>

#include "cd/cue_sheet_block.h"
#include "writer/track_table.h"

namespace vx {

// The last address a cue sheet's minute, second and frame bytes can name: 99:59:74.
inline constexpr uint32_t kMaxCueSheetFrames = 100 * 4500 - 1;

// Whole blocks of a track of pcmBytes of 16-bit stereo 44.1 kHz audio; the part of a last
// block that does not fill it is not recorded.
constexpr uint64_t TrackBlocks(uint64_t pcmBytes) {
    return pcmBytes / 2352;
}

struct CueSheetPlan {
    CueSheetBlock cueSheet; // position = the lead-out's address
    TrackTable tracks;
};

// The cue sheet for tracks of the given block counts (in recording order): the lead-in
// (data form 41h when CD-Text goes into it, else 01h), track 1's index 0 at 00:00:00, each
// track's index 1 where the one before ends (the first at 00:02:00), and the lead-out.
// Refuses no tracks, more than 99, an empty track, and tracks that end after 99:59:74;
// plan is then left as it was and *error says why.
bool BuildCueSheet(std::span<const uint64_t> trackBlocks, bool cdText, CueSheetPlan& plan,
                   QString* error = nullptr);

} // namespace vx
