#pragma once
// What happens after a table of contents was read: the track list is filled and the disc
// looked up, first in the local CD database, then in CD-Text (when allowed), and failing
// both a freedb query is started (when allowed). The database and freedb steps are hooks
// so this sequence does not depend on the metadata code.

#include <array>
#include <functional>
#include <optional>

#include <QString>

#include "cd/cdda_layout.h"
#include "cd/track_list.h"

namespace vx {

// One disc as the local CD database keeps it. Titles and extended track texts are keyed by
// track index.
struct LocalDiscData {
    QString artist;
    QString album;
    QString genre;
    QString year;
    QString extendedText;
    std::array<QString, CDDA_MAX_TRACKS> titles;
    std::array<QString, CDDA_MAX_TRACKS> extendedTrackText;
};

struct DiscLoadHooks {
    // Looks the disc up in the local CD database; nothing when it is not there.
    std::function<std::optional<LocalDiscData>(const CDDA_TOC& toc)> lookupLocalDatabase;
    // Reads the disc's CD-Text; false when the disc has none or the read failed.
    std::function<bool(CDDA_CDTEXT& text)> readCdText;
    // Stores the list's disc data in the local CD database (after CD-Text was applied).
    std::function<void(const CDDA_TOC& toc, const TrackListModel& list)> saveDiscData;
    // Starts the freedb query for the disc.
    std::function<void(const CDDA_TOC& toc)> startFreedbQuery;
};

struct DiscLoadOptions {
    bool autoCdText = false; // "b33"
    bool autoFreedb = true;  // "ba0"
};

enum class DiscDataSource { None, LocalDatabase, CdText };

// Fills the list from the TOC and runs the lookups. Missing hooks are skipped.
DiscDataSource LoadDisc(const CDDA_TOC& toc, const DiscLoadOptions& options,
                        const DiscLoadHooks& hooks, TrackListModel& list);

// Database values into the list: disc fields, row captions by track index, every row's
// artist the disc artist.
void ApplyLocalDiscData(const LocalDiscData& data, TrackListModel& list);

// CD-Text into the list: performer 0 / title 0 for the disc, title and performer r+1 for
// the row of track index r. Texts are UTF-8 in the buffer.
void ApplyCdText(const CDDA_CDTEXT& text, TrackListModel& list);

// Reads the CD-Text, applies it and stores the disc data: the "read CD-Text" command.
bool ReadAndApplyCdText(const CDDA_TOC& toc, const DiscLoadHooks& hooks, TrackListModel& list);

} // namespace vx
