#pragma once
// The disc shown on the ripper page, without any widget: the disc fields and one row per
// track of the table of contents. The ripper page and the command line both render it.

#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "cd/cdda_layout.h"
#include "cd/disc_codes.h"

namespace vx {

inline constexpr int kTrackImageData = 0;
inline constexpr int kTrackImageAudio = 1;

// One row of the track list.
struct TrackRow {
    QString caption; // the track title
    QString artist;  // "Artist" column
    QString number;  // "%02lu"
    QString start;   // "%02lu:%02lu.%02lu" absolute start
    QString length;  // the same format
    int image = kTrackImageAudio;
    uint32_t trackIndex = 0; // index on the disc, 0-based: track number - first track
    bool selected = false;
};

// The disc fields beside the list.
struct DiscFields {
    QString artist;
    QString album;
    QString genre;
    QString year;
    QString extendedText;                                   // extended disc information
    std::array<QString, CDDA_MAX_TRACKS> extendedTrackText; // keyed by track index
    DiscCodes codes; // from the disc: its catalogue number and ISRCs (by track number)
};

struct TrackListModel {
    DiscFields disc;
    std::vector<TrackRow> rows;
    uint32_t firstTrack = 0; // track number of track index 0

    void Clear();
    // Row showing the track with this index, or null.
    TrackRow* RowOfTrackIndex(uint32_t trackIndex);
};

inline constexpr const char* kUnknownDiscArtist = "Unknown artist";
inline constexpr const char* kUnknownDiscAlbum = "Unknown album";
inline constexpr const char* kUnknownRowArtist = "Unknown Artist";
inline constexpr const char* kCompilationDiscArtist = "<< compilation disc >>";

// Fills the list from a TOC: "Unknown artist"/"Unknown album", cleared extended texts, one
// row per track from first to last. An invalid TOC leaves the list empty.
void FillTrackListFromToc(const CDDA_TOC& toc, TrackListModel& list);

// "Track %lu" captions (row index + first track number) and empty disc fields: what the
// list shows when no source knew the disc.
void ApplyUnknownDiscCaptions(TrackListModel& list);

// Deselects every row; when one of " / ", " - ", ": " (in that order) occurs in every
// caption, splits each caption at its first occurrence into artist and title and shows
// the disc artist "<< compilation disc >>". True when the captions were split.
bool DetectCompilation(TrackListModel& list);

// "%02lu - %02lu:%02lu": number of tracks and the disc's playing time.
QString FormatDiscSummary(const CDDA_TOC& toc);

} // namespace vx
