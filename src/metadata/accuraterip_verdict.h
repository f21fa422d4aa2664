#pragma once
// Each track's AccurateRip result: its checksums held against the pressings the database
// gave for the disc.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "metadata/accuraterip_checksum.h"
#include "metadata/accuraterip_db.h"
#include "metadata/accuraterip_ids.h"

namespace vx {

enum class ArVerdict {
    Accurate,
    NotAccurate,
    // Matches no pressing, but a pressing's frame-450 checksum shows the same audio a few
    // samples away: another pressing, or a read offset that is not the drive's.
    OtherOffset,
    NotInDatabase
};

struct ArTrackVerdict {
    ArVerdict verdict = ArVerdict::NotInDatabase;
    QString text;            // what the log and the window show
    uint32_t confidence = 0; // Accurate: of the matches; otherwise the best in the database
    bool v1Matched = false;
    bool v2Matched = false;
    int32_t shift = 0; // OtherOffset: samples the pressing's audio lies later than ours
};

// One track: `index` is its place among the disc's audio tracks (0 = the first), as the
// database counts them.
ArTrackVerdict JudgeArTrack(const ArDiscIds& disc, size_t index, const ArTrackSums& sums,
                            std::span<const ArPressing> pressings);

// tracks[i] holds the sums of the disc's i-th audio track. No pressings: every track is
// "Not in database". Pressings that are not for this disc are passed over.
std::vector<ArTrackVerdict> JudgeArTracks(const ArDiscIds& disc,
                                          std::span<const ArTrackSums> tracks,
                                          std::span<const ArPressing> pressings);

} // namespace vx
