#pragma once
// The disc in the track list meets the local CD database and freedb: the database and
// freedb steps of the disc load, "Save disc data", applying a freedb match and preparing
// a submission.

#include <QString>
#include <memory>
#include <optional>

#include "cd/cdda_layout.h"
#include "cd/disc_load.h"
#include "cd/track_list.h"
#include "metadata/cd_database.h"
#include "metadata/freedb_lookup.h"
#include "metadata/freedb_submit.h"
#include "metadata/freedb_worker.h"

namespace vx {

// Disc id, track starts and lead-out of the TOC, as a query sends them.
FreedbDisc FreedbDiscOf(const CDDA_TOC& toc);

// The local database step of the disc load: the disc's entry, or nothing.
std::optional<LocalDiscData> LookupLocalDatabase(const CDDA_TOC& toc,
                                                 const QString& path = CdDatabasePath());

// The xmcd revision stored with the disc's entry (0 when none).
uint32_t StoredRevision(const CDDA_TOC& toc, const QString& path = CdDatabasePath());

// The entry "Save disc data" writes for the list: when the artist column differs between
// rows the disc is a compilation ("Various Artists", "artist / title" lines).
CDISCDATA DiscDataOf(const CDDA_TOC& toc, const TrackListModel& list, DiscExtendedData& extended);

// "Save disc data". Without a revision the one stored for the disc is kept. Nothing
// happens (and true is returned) when the list is empty.
bool SaveDiscData(const CDDA_TOC& toc, const TrackListModel& list,
                  std::optional<uint32_t> revision = std::nullopt, QString* error = nullptr,
                  const QString& path = CdDatabasePath());

// Fills the list from a match and splits compilation captions. False, changing nothing,
// when the match was read for another disc than the one in the list. The record's
// revision goes to revision.
bool ApplyFreedbMatch(const FreedbMatch& match, const CDDA_TOC& current, TrackListModel& list,
                      uint32_t& revision);

// The list as a submission sees it.
SubmitDiscInput SubmitInputOf(const CDDA_TOC& toc, const TrackListModel& list);

// A submission ready to post.
struct FreedbSubmission {
    QString category;
    uint32_t discId = 0;
    uint32_t revision = 0;
    QString headers; // each line ended by CR LF
    QString body;    // the xmcd record
};

enum class SubmitProblem { None, NoEmail, EmptyData, NoCategory };

// The checks and the record of a submission. category: a freedb category the user chose,
// or empty to take it from the genre text. revision: the one to send (the stored one + 1).
SubmitProblem PrepareSubmission(const CDDA_TOC& toc, const TrackListModel& list,
                                const QString& email, const QString& category, uint32_t revision,
                                FreedbSubmission& out);

// Starts the query worker in the slot (cancelling the worker that runs there); the
// observer hears of it on the worker thread and must hand what it shows to the UI thread.
void StartFreedbQuery(FreedbWorkerSlot& slot, const CDDA_TOC& toc,
                      const FreedbServerSettings& settings,
                      std::shared_ptr<FreedbQueryObserver> observer);

// Starts the submission worker in the slot; done(answered) runs on the worker thread.
void StartFreedbSubmit(FreedbWorkerSlot& slot, const FreedbServerSettings& settings,
                       const FreedbSubmission& submission,
                       std::function<void(const QString& status)> status,
                       std::function<void(bool answered)> done);

// Sets the local database hooks of the disc load (lookup, and saving after CD-Text).
void SetLocalDatabaseHooks(DiscLoadHooks& hooks, const QString& path = CdDatabasePath());

} // namespace vx
