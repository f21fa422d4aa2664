#pragma once
// The copy command: turns the track list and the option controls into one job's records,
// after checking the output folder and the file names.

#include "rip/rip_verification.h"
#include <QString>
#include <memory>

#include "cd/records.h"
#include "cd/track_list.h"
#include "rip/rip_options.h"
#include "rip/save_settings.h"

namespace vx {

class TSettings;

struct RipJob {
    CDISCINFO disc;
    CSAVESETTINGS save;
    RipVerifySetup verify;
};

struct RipSetup {
    enum class Outcome {
        Ready,   // job holds the records
        Nothing, // an empty list, or only data tracks: nothing happens
        Refused  // message says why (shown with the caption "Message")
    };
    Outcome outcome = Outcome::Nothing;
    QString message;
    std::unique_ptr<RipJob> job;
};

// Selects every row when none is, and deselects data tracks (changes the list keeps).
RipSetup BuildRipJob(TrackListModel& list, const CDDA_TOC& toc, const RipOptions& options,
                     const TSettings& settings, const QString& driveName);

// The rows a rip takes: every row when none is selected, never a data track (the list
// keeps the change). False when no row is left.
bool SelectRowsForRip(TrackListModel& list);

// A row's track, disc track number `number`, as the naming and tags see it.
CSongInfo SongOfRow(const DiscFields& disc, const TrackRow& row, uint32_t number);

// True when the artist column differs between any two rows.
bool ListIsCompilation(const TrackListModel& list);

} // namespace vx
