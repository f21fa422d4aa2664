#pragma once
// Disc identifiers computed from the table of contents: the freedb id (what CDDB servers
// key their records by) and the local id (the section key of the local CD database).

#include <cstdint>

#include <QString>

#include "cd/cdda_layout.h"

namespace vx {

// The published freedb disc id: digit sums of the track starts in seconds, the playing
// time in seconds and the track count.
uint32_t ComputeFreedbDiscId(const CDDA_TOC& toc);

// Sum of the minutes, seconds and frames of every track start, packed as
// (minutes << 16) + (seconds << 8) + frames. The lead-out does not take part.
uint32_t ComputeLocalDiscId(const CDDA_TOC& toc);

// "%08x" and "%X".
QString FormatFreedbDiscId(uint32_t id);
QString FormatLocalDiscId(uint32_t id);

} // namespace vx
