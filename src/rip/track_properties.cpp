/*
 * Moves a track row's fields into the properties dialog and back, and edits a working table of
 * contents. PropertiesOfRow copies the row's caption, start and length, plus the disc's extended
 * text for that track. ApplyTrackProperties parses the edited times and raises a start below
 * kPregapFrames to that position. It then writes start and length into the TOC entry numbered
 * firstTrack + trackIndex, and only after that updates the row and the extended text.
 * CombineTocTracks stretches the first entry to the end of the last and makes it the only track.
 */
#include "rip/track_properties.h"

#include "cd/msf.h"
#include "cd/toc_block.h"
#include "rip/msf_field.h"

namespace vx {

TrackProperties PropertiesOfRow(const TrackListModel& list, size_t row) {
    TrackProperties p;
    // An out-of-range row gives empty fields rather than failing.
    if (row >= list.rows.size())
        return p;
    const TrackRow& r = list.rows[row];
    p.title = r.caption;
    p.start = r.start;
    p.length = r.length;
    // Extended text is looked up by track index, not by row, and only within the array's bounds.
    if (r.trackIndex < CDDA_MAX_TRACKS)
        p.extended = list.disc.extendedTrackText[r.trackIndex];
    return p;
}

QString TrackPropertiesCaption(const TrackRow& row) {
    return QString::asprintf("Properties for track %02u", row.trackIndex + 1);
}

QString ClampedStartText(const QString& start) {
    const std::optional<Msf> msf = ParseMsfField(start);
    if (!msf)
        return start;
    // Unreadable text comes back unchanged, so the caller's own parse is where it fails. A
    // readable start earlier than kPregapFrames frames is replaced by exactly that position.
    return FormatMsf(MsfToFrames(*msf) < kPregapFrames ? FramesToMsf(kPregapFrames) : *msf);
}

bool ApplyTrackProperties(TrackListModel& list, CDDA_TOC& workingToc, size_t row,
                          const TrackProperties& p) {
    if (row >= list.rows.size())
        return false;
    // The clamped text is parsed, so the clamped start is what the TOC entry and the row receive.
    const std::optional<Msf> start = ParseMsfField(ClampedStartText(p.start));
    const std::optional<Msf> length = ParseMsfField(p.length);
    if (!start || !length)
        return false;
    TrackRow& r = list.rows[row];
    const uint32_t number = list.firstTrack + r.trackIndex;
    if (number < 1 || number > CDDA_MAX_TRACKS || r.trackIndex >= CDDA_MAX_TRACKS)
        return false;
    // The TOC is indexed by track number (firstTrack + trackIndex), not by row, which is why the
    // number was range-checked first.
    CDDA_TOC_ENTRY& e = workingToc.entries[number];
    // The stored start is relative to the pregap, so the smallest clamped start becomes sector 0
    // and the subtraction never goes below zero.
    SetTocEntryStart(e, MsfToFrames(*start) - kPregapFrames);
    SetTocEntryLength(e, MsfToFrames(*length));
    r.caption = p.title;
    r.start = FormatMsf(*start);
    r.length = FormatMsf(*length);
    list.disc.extendedTrackText[r.trackIndex] = p.extended;
    return true;
}

bool CombineTocTracks(CDDA_TOC& toc) {
    if (!TocTrackRangeValid(toc) || toc.lastTrack == toc.firstTrack)
        return false;
    const CDDA_TOC_ENTRY& last = toc.entries[toc.lastTrack];
    CDDA_TOC_ENTRY& first = toc.entries[toc.firstTrack];
    // The new length spans from the first start to the last track's end. For example, first at 0
    // and last at 10000 with 500 sectors gives 10500.
    SetTocEntryLength(first, last.startLba + last.lengthSectors - first.startLba);
    toc.lastTrack = toc.firstTrack;
    return true;
}

} // namespace vx
