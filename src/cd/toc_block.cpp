/*
 * Checks and fills the fixed-size TOC block, in which entries[n] describes track n and entries[0]
 * holds the lead-out. Starts and lengths are set with matching minute:second:frame fields.
 * TocFromFullToc rebuilds the block from full-TOC descriptors: for each track it searches all
 * descriptors for the track's end, then takes the lead-out of the highest session seen.
 */
#include "cd/toc_block.h"

#include <cstring>

#include "cd/msf.h"

namespace vx {

bool TocTrackRangeValid(const CDDA_TOC& toc) {
    return toc.firstTrack >= 1 && toc.lastTrack <= CDDA_MAX_TRACKS &&
           toc.firstTrack <= toc.lastTrack;
}

uint32_t TocTrackCount(const CDDA_TOC& toc) {
    return TocTrackRangeValid(toc) ? toc.lastTrack - toc.firstTrack + 1 : 0;
}

void SetTocEntryStart(CDDA_TOC_ENTRY& entry, uint32_t lba) {
    // The start time is absolute, so LBA 0 becomes 00:02.00.
    const Msf t = LbaToMsf(lba);
    entry.startLba = lba;
    entry.startMinute = t.minute;
    entry.startSecond = t.second;
    entry.startFrame = t.frame;
}

void SetTocEntryLength(CDDA_TOC_ENTRY& entry, uint32_t sectors) {
    // A length has no pre-gap: 150 sectors is 00:02.00.
    const Msf t = FramesToMsf(sectors);
    entry.lengthSectors = sectors;
    entry.lengthMinutes = t.minute;
    entry.lengthSeconds = t.second;
    entry.lengthFrames = t.frame;
}

bool TocIsSuspect(const CDDA_TOC& toc) {
    if (!TocTrackRangeValid(toc))
        return true;
    for (uint32_t t = toc.firstTrack + 1; t <= toc.lastTrack; ++t)
        if (toc.entries[t - 1].startLba >= toc.entries[t].startLba)
            return true;
    for (uint32_t t = toc.firstTrack; t < toc.lastTrack; ++t) {
        // The sum is taken in 64 bits, so a start plus length past 2^32 is caught instead of
        // wrapping; the last track is not checked against the lead-out.
        const uint64_t end =
            uint64_t(toc.entries[t].startLba) + uint64_t(toc.entries[t].lengthSectors);
        if (end > 0xFFFFFFFFull || end > toc.entries[t + 1].startLba)
            return true;
    }
    return false;
}

namespace {

struct Descriptor {
    uint8_t session, adr, control, point, pmin, psec, pframe;
    uint32_t Lba() const {
        // Times earlier than 00:02.00 (150 frames) clamp to LBA 0.
        const uint32_t f = pmin * kFramesPerMinute + psec * kFramesPerSecond + pframe;
        return f >= kPregapFrames ? f - kPregapFrames : 0;
    }
};

Descriptor descriptorAt(const CDDA_FULLTOC& full, size_t i) {
    const uint8_t* d = full.descriptors[i];
    return {d[CDDA_FTD_SESSION],
            uint8_t(d[CDDA_FTD_ADR_CONTROL] >> 4),
            uint8_t(d[CDDA_FTD_ADR_CONTROL] & 0x0F),
            d[CDDA_FTD_POINT],
            d[CDDA_FTD_PMIN],
            d[CDDA_FTD_PSEC],
            d[CDDA_FTD_PFRAME]};
}

} // namespace

bool TocFromFullToc(const CDDA_FULLTOC& full, CDDA_TOC& toc, SessionsNeeded needed) {
    std::memset(&toc, 0, sizeof toc);
    // The data length does not count its own two bytes; the count is capped at the number of
    // descriptors the block holds.
    size_t count =
        full.dataLength >= 2 ? (full.dataLength - 2u) / CDDA_FULLTOC_DESCRIPTOR_BYTES : 0;
    if (count > CDDA_FULLTOC_MAX_DESCRIPTORS)
        count = CDDA_FULLTOC_MAX_DESCRIPTORS;

    // Point 0xA2 is a session's lead-out descriptor, and the first match wins.
    auto leadOutOf = [&](uint8_t session, Descriptor* out) {
        for (size_t i = 0; i < count; ++i) {
            Descriptor d = descriptorAt(full, i);
            if (d.session == session && d.point == 0xA2) {
                *out = d;
                return true;
            }
        }
        return false;
    };

    // 0xFFFF means "not found yet"; track points are 1-99, so it cannot clash with one.
    uint32_t first = 0xFFFF, last = 0xFFFF;
    uint8_t lastSession = 0;
    for (size_t i = 0; i < count; ++i) {
        const Descriptor d = descriptorAt(full, i);
        if (d.adr != 1 || d.point == 0 || d.point >= 100)
            continue;
        // first is the first track descriptor met in order, not the lowest point; last is the
        // highest.
        if (first == 0xFFFF)
            first = d.point;
        if (last == 0xFFFF || last < d.point)
            last = d.point;
        CDDA_TOC_ENTRY& e = toc.entries[d.point];
        e.startMinute = d.pmin;
        e.startSecond = d.psec;
        e.startFrame = d.pframe;
        e.startLba = d.Lba();
        e.flags = ControlMeansData(d.control) ? CDDA_TRACK_FLAG_DATA : 0;
        // The end: the next track of the same session, else that session's lead-out.
        uint32_t endLba = e.startLba;
        bool haveEnd = false;
        // A track ends where point+1 of the same session starts. A track followed only by a track
        // of another session ends at its own session's lead-out.
        for (size_t j = 0; j < count && !haveEnd; ++j) {
            const Descriptor n = descriptorAt(full, j);
            if (n.adr == 1 && n.session == d.session && n.point == d.point + 1) {
                endLba = n.Lba();
                haveEnd = true;
            }
        }
        Descriptor leadOut{};
        if (!haveEnd && leadOutOf(d.session, &leadOut)) {
            endLba = leadOut.Lba();
            haveEnd = true;
        }
        // If no end was found, or the end is not after the start, the length is 0, and that fails
        // the final check.
        SetTocEntryLength(e, endLba > e.startLba ? endLba - e.startLba : 0);
        if (d.session > lastSession)
            lastSession = d.session;
    }
    Descriptor leadOut{};
    if (needed == SessionsNeeded::Several && !leadOutOf(2, &leadOut))
        return false; // a single-session disc: the plain TOC says all there is
    if (!leadOutOf(lastSession, &leadOut))
        return false;
    toc.entries[0].startMinute = leadOut.pmin;
    toc.entries[0].startSecond = leadOut.psec;
    toc.entries[0].startFrame = leadOut.pframe;
    toc.entries[0].startLba = leadOut.Lba();
    // This test comes after entries[0] is written, so a failure still leaves a partly filled
    // block.
    if (first == 0xFFFF || last == 0xFFFF || first == 0 || last == 0 || last < first)
        return false;
    toc.firstTrack = first;
    toc.lastTrack = last;
    // Every number in the range must have been filled with a nonzero length, so a gap in the
    // numbering fails.
    for (uint32_t t = first; t <= last; ++t)
        if (toc.entries[t].lengthSectors == 0)
            return false;
    return true;
}

} // namespace vx
