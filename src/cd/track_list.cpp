/*
 * Turns a CDDA_TOC into the widget-free TrackListModel and then rewrites that model in place.
 * FillTrackListFromToc must run first, because it clears the model and sets firstTrack, which
 * ApplyUnknownDiscCaptions uses to number captions. DetectCompilation works on whatever captions
 * the rows hold at the time.
 */
#include "cd/track_list.h"

#include "cd/msf.h"
#include "cd/toc_block.h"

namespace vx {

void TrackListModel::Clear() {
    disc = DiscFields{};
    rows.clear();
    firstTrack = 0;
}

// Linear search that returns the first row whose trackIndex matches; the pointer stays usable only
// while rows is not resized.
TrackRow* TrackListModel::RowOfTrackIndex(uint32_t trackIndex) {
    for (TrackRow& row : rows)
        if (row.trackIndex == trackIndex)
            return &row;
    return nullptr;
}

void FillTrackListFromToc(const CDDA_TOC& toc, TrackListModel& list) {
    list.Clear();
    list.disc.artist = QString::fromLatin1(kUnknownDiscArtist);
    list.disc.album = QString::fromLatin1(kUnknownDiscAlbum);
    // On an invalid range the list keeps the placeholder disc names but has no rows, and
    // firstTrack stays 0.
    if (!TocTrackRangeValid(toc))
        return;
    list.firstTrack = toc.firstTrack;
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
        // entries is indexed by track number, not by row position.
        const CDDA_TOC_ENTRY& e = toc.entries[t];
        TrackRow row;
        row.image = (e.flags & CDDA_TRACK_FLAG_DATA) ? kTrackImageData : kTrackImageAudio;
        row.artist = QString::fromLatin1(kUnknownRowArtist);
        row.number = QString::asprintf("%02u", t);
        row.start = FormatMsf(Msf{e.startMinute, e.startSecond, e.startFrame});
        row.length = FormatMsf(Msf{e.lengthMinutes, e.lengthSeconds, e.lengthFrames});
        // With first track 1, track 3 gets index 2.
        row.trackIndex = t - toc.firstTrack;
        list.rows.push_back(std::move(row));
    }
}

void ApplyUnknownDiscCaptions(TrackListModel& list) {
    list.disc.artist.clear();
    list.disc.album.clear();
    list.disc.genre.clear();
    list.disc.year.clear();
    for (size_t i = 0; i < list.rows.size(); ++i)
        list.rows[i].caption = QString::asprintf("Track %u", uint32_t(i) + list.firstTrack);
}

bool DetectCompilation(TrackListModel& list) {
    for (TrackRow& row : list.rows)
        row.selected = false;
    if (list.rows.empty())
        return false;
    // Separators are tried in this order, and the first one found in every caption wins. A caption
    // "A - B - C" splits at " - " into artist "A" and title "B - C".
    for (const char* separator : {" / ", " - ", ": "}) {
        const QString sep = QString::fromLatin1(separator);
        bool everyRow = true;
        for (const TrackRow& row : list.rows)
            everyRow = everyRow && row.caption.contains(sep);
        if (!everyRow)
            continue;
        for (TrackRow& row : list.rows) {
            const qsizetype at = row.caption.indexOf(sep);
            row.artist = row.caption.left(at);
            row.caption = row.caption.mid(at + sep.size());
        }
        list.disc.artist = QString::fromLatin1(kCompilationDiscArtist);
        return true;
    }
    return false;
}

// The time is entry 0's start minutes and seconds; its frames are dropped.
QString FormatDiscSummary(const CDDA_TOC& toc) {
    return QString::asprintf("%02u - %02u:%02u", TocTrackCount(toc), toc.entries[0].startMinute,
                             toc.entries[0].startSecond);
}

} // namespace vx
