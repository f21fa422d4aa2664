#pragma once
// The three disc ids AccurateRip files a disc under, and the name of the file (dBAR-…bin)
// the database keeps its checksums in.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "cd/cdda_layout.h"

namespace vx {

struct ArDiscIds {
    uint32_t audioTracks = 0; // the nnn of the file name
    uint32_t id1 = 0;         // the audio tracks' offsets and the lead-out, added
    uint32_t id2 = 0;         // the same, each times its audio track number
    uint32_t freedbId = 0;
    // TOC track numbers of the audio tracks, in order: the database's track i is
    // audioTrackNumbers[i].
    std::vector<uint32_t> audioTrackNumbers;

    bool operator==(const ArDiscIds&) const = default;
};

// The ids of a disc. Data tracks take no part in the two sums and the audio tracks are
// numbered from 1 among themselves; the lead-out is the disc's, so on an enhanced CD the
// data session's end counts. The freedb id is over every track. None for a TOC without a
// valid track range or without audio.
std::optional<ArDiscIds> ComputeArDiscIds(const CDDA_TOC& toc);

// "dBAR-010-00164419-00b9f6e2-9e11600b.bin".
QString ArFileName(const ArDiscIds& ids);

// "/accuraterip/9/1/4/dBAR-….bin": the folders are id1's last three hex digits, lowest
// first.
QString ArUrlPath(const ArDiscIds& ids);

} // namespace vx
