#pragma once
// Building and checking the table-of-contents block.

#include <cstdint>

#include "cd/cdda_layout.h"

namespace vx {

// True when first and last are track numbers 1-99 with first <= last.
bool TocTrackRangeValid(const CDDA_TOC& toc);

// Sets an entry's start LBA and its absolute start time (LBA + 150).
void SetTocEntryStart(CDDA_TOC_ENTRY& entry, uint32_t lba);

// Sets an entry's length in sectors and the same as minutes, seconds and frames.
void SetTocEntryLength(CDDA_TOC_ENTRY& entry, uint32_t sectors);

// The data flag of a track's control nibble: (control & 0x0D) == 4.
constexpr bool ControlMeansData(uint8_t control) {
    return (control & 0x0D) == 4;
}

// A TOC the disc load should not trust: no track range, a track that does not start after
// the one before it, or a track whose end overflows or runs into the next track.
bool TocIsSuspect(const CDDA_TOC& toc);

// Number of tracks, 0 for an invalid block.
uint32_t TocTrackCount(const CDDA_TOC& toc);

// Which discs a session analysis takes: any, or only those with a second session (where
// it tells more than the plain TOC, which keeps the tracks' control bits).
enum class SessionsNeeded { Any, Several };

// Rebuilds the TOC block from a full TOC. False (block left undefined) when the full TOC
// lacks what a session analysis needs: the last session's lead-out (with Several, a second
// session's), a track range, or a track of length 0.
bool TocFromFullToc(const CDDA_FULLTOC& full, CDDA_TOC& toc,
                    SessionsNeeded needed = SessionsNeeded::Any);

} // namespace vx
