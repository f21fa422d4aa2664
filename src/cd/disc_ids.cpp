/*
 * Computes the freedb and local disc ids from a CDDA_TOC and formats them as hex. Either id is 0
 * when TocTrackRangeValid rejects the track range.
 */
#include "cd/disc_ids.h"

#include "cd/toc_block.h"

namespace vx {

namespace {

// Sums the decimal digits: 154 gives 10, and 0 gives 0.
uint32_t digitSum(uint32_t n) {
    uint32_t sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

uint32_t startSeconds(const CDDA_TOC_ENTRY& e) {
    return e.startMinute * 60 + e.startSecond;
}

} // namespace

uint32_t ComputeFreedbDiscId(const CDDA_TOC& toc) {
    if (!TocTrackRangeValid(toc))
        return 0;
    uint32_t n = 0;
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t)
        n += digitSum(startSeconds(toc.entries[t]));
    const uint32_t leadOut = startSeconds(toc.entries[0]);
    const uint32_t first = startSeconds(toc.entries[toc.firstTrack]);
    // Entry 0 is the lead-out; a lead-out that is not after the first track gives 0 seconds.
    const uint32_t t = leadOut > first ? leadOut - first : 0;
    // Packs n mod 255 into the top byte, the seconds into the middle 16 bits and the track count
    // into the low byte: tracks 1 to 12 give 0x0C.
    return ((n % 255) << 24) | ((t & 0xFFFF) << 8) | (toc.lastTrack - toc.firstTrack + 1);
}

uint32_t ComputeLocalDiscId(const CDDA_TOC& toc) {
    if (!TocTrackRangeValid(toc))
        return 0;
    uint32_t minutes = 0, seconds = 0, frames = 0;
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
        minutes += toc.entries[t].startMinute;
        seconds += toc.entries[t].startSecond;
        frames += toc.entries[t].startFrame;
    }
    // The sums are not masked, so a seconds total above 255 carries into the minutes field.
    return (minutes << 16) + (seconds << 8) + frames;
}

QString FormatFreedbDiscId(uint32_t id) {
    return QString::asprintf("%08x", id);
}

QString FormatLocalDiscId(uint32_t id) {
    return QString::asprintf("%X", id);
}

} // namespace vx
