#pragma once
// The track properties dialog's fields and what OK does with them: the row's title, start,
// length and extended data, and the track's start and length for ripping. The disc ids of
// the databases come from the table of contents as read, which this leaves alone.

#include <QString>
#include <optional>

#include "cd/cdda_layout.h"
#include "cd/track_list.h"

namespace vx {

struct TrackProperties {
    QString title;
    QString start;  // "mm:ss.ff", absolute
    QString length; // "mm:ss.ff"
    QString extended;
};

// The fields for a row.
TrackProperties PropertiesOfRow(const TrackListModel& list, size_t row);

// "Properties for track %02u" (track index + 1).
QString TrackPropertiesCaption(const TrackRow& row);

// The start the range plays from and the track starts at: never before 00:02.00.
QString ClampedStartText(const QString& start);

// OK: false, changing nothing, when a time field cannot be read. A start before 00:02.00
// becomes 00:02.00; the working TOC's entry gets the start (its MSF, and the sector 150
// frames earlier) and the length; the row its title, start and length texts; the track
// its extended data.
bool ApplyTrackProperties(TrackListModel& list, CDDA_TOC& workingToc, size_t row,
                          const TrackProperties& properties);

// Combine Tracks: the first track runs to the end of the last and is the only one. False,
// changing nothing, for a disc of one track or none.
bool CombineTocTracks(CDDA_TOC& toc);

} // namespace vx
