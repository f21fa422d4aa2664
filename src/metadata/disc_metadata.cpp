/*
 * Links the track list to the local CD database and to freedb. The TOC becomes a local id for
 * LookupLocalDatabase and SaveDiscData, and a FreedbDisc for queries. ApplyFreedbMatch carries a
 * read record into the list, and SubmitInputOf and PrepareSubmission carry the list out as a
 * submission. The Start functions run workers on copies of what they need.
 */
#include "metadata/disc_metadata.h"

#include "cd/disc_ids.h"
#include "cd/toc_block.h"
#include "metadata/xmcd.h"

namespace vx {

namespace {

// Callers check that rows is not empty, because front() on an empty vector is undefined.
bool artistsDiffer(const TrackListModel& list) {
    for (const TrackRow& row : list.rows)
        if (row.artist != list.rows.front().artist)
            return true;
    return false;
}

// The id, every track start and the lead-out must all match.
bool sameDisc(const FreedbDisc& a, const FreedbDisc& b) {
    return a.discId == b.discId && a.trackStarts == b.trackStarts && a.leadOut == b.leadOut;
}

} // namespace

// entries is indexed by track number, with the lead-out at index 0; an invalid range gives id 0
// and no starts.
FreedbDisc FreedbDiscOf(const CDDA_TOC& toc) {
    FreedbDisc disc;
    if (!TocTrackRangeValid(toc))
        return disc;
    disc.discId = ComputeFreedbDiscId(toc);
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t)
        disc.trackStarts.push_back(
            uint32_t{toc.entries[t].startLba}); // a copy: the field is packed
    disc.leadOut = toc.entries[0].startLba;
    return disc;
}

std::optional<LocalDiscData> LookupLocalDatabase(const CDDA_TOC& toc, const QString& path) {
    if (!TocTrackRangeValid(toc))
        return std::nullopt;
    // The id and track range form the lookup key; the other fields are read back only after
    // LoadDiscEntry succeeds.
    CDISCDATA entry;
    entry.localId = ComputeLocalDiscId(toc);
    entry.firstTrack = toc.firstTrack;
    entry.lastTrack = toc.lastTrack;
    DiscExtendedData extended;
    if (!LoadDiscEntry(entry, extended, path))
        return std::nullopt;
    LocalDiscData data;
    data.artist = entry.artist;
    data.album = entry.title;
    data.genre = entry.category;
    data.year = entry.year;
    data.extendedText = extended.disc;
    for (int i = 0; i < kMaxDiscTracks; ++i) {
        data.titles[i] = entry.titles[i];
        data.extendedTrackText[i] = extended.tracks[i];
    }
    return data;
}

// An invalid range and a missing entry both give 0, so the result cannot tell them apart.
uint32_t StoredRevision(const CDDA_TOC& toc, const QString& path) {
    if (!TocTrackRangeValid(toc))
        return 0;
    CDISCDATA entry;
    entry.localId = ComputeLocalDiscId(toc);
    DiscExtendedData extended;
    return LoadDiscEntry(entry, extended, path) ? entry.revision : 0;
}

CDISCDATA DiscDataOf(const CDDA_TOC& toc, const TrackListModel& list, DiscExtendedData& extended) {
    CDISCDATA disc;
    disc.localId = ComputeLocalDiscId(toc);
    disc.firstTrack = toc.firstTrack;
    disc.lastTrack = toc.lastTrack;
    disc.artist = list.disc.artist;
    disc.title = list.disc.album;
    disc.category = list.disc.genre;
    disc.year = list.disc.year;
    // The empty check guards artistsDiffer's front(), so a list without rows is never a
    // compilation.
    disc.compilation = !list.rows.empty() && artistsDiffer(list);
    // Captions that all split off the same artist leave the marker as the disc artist;
    // storing the marker would lose the artist.
    if (!disc.compilation && !list.rows.empty() &&
        disc.artist == QLatin1String(kCompilationDiscArtist))
        disc.artist = list.rows.front().artist;
    // Text lands by trackIndex, not by list position; indexes at or past kMaxDiscTracks are
    // skipped to stay inside titles and trackArtists.
    for (const TrackRow& row : list.rows) {
        if (row.trackIndex >= static_cast<uint32_t>(kMaxDiscTracks))
            continue;
        disc.titles[row.trackIndex] = row.caption;
        disc.trackArtists[row.trackIndex] = row.artist;
    }
    extended.disc = list.disc.extendedText;
    for (int i = 0; i < kMaxDiscTracks; ++i)
        extended.tracks[i] = list.disc.extendedTrackText[i];
    return disc;
}

bool SaveDiscData(const CDDA_TOC& toc, const TrackListModel& list, std::optional<uint32_t> revision,
                  QString* error, const QString& path) {
    // For an empty list or an invalid range nothing is written, and true tells callers that
    // nothing failed.
    if (list.rows.empty() || !TocTrackRangeValid(toc))
        return true;
    DiscExtendedData extended;
    CDISCDATA disc = DiscDataOf(toc, list, extended);
    // Without an explicit revision, the one stored at the same path is kept, or 0 for a new entry.
    disc.revision = revision ? *revision : StoredRevision(toc, path);
    return SaveDiscEntry(disc, extended, error, path);
}

bool ApplyFreedbMatch(const FreedbMatch& match, const CDDA_TOC& current, TrackListModel& list,
                      uint32_t& revision) {
    // Comparing the disc the match was read for with the current TOC keeps a late reply from
    // filling the list with another disc's titles.
    if (!sameDisc(match.disc, FreedbDiscOf(current)))
        return false;
    const QString& reply = match.reply;
    revision = XmcdRevision(reply);
    list.disc.artist = DiscArtistOf(reply);
    list.disc.album = DiscAlbumOf(reply);
    // Keys use the 0-based trackIndex, so track index 2 reads "TTITLE2=". Every row takes the disc
    // artist until DetectCompilation splits the captions.
    for (TrackRow& row : list.rows) {
        row.caption = GetXmcdField(reply, QStringLiteral("TTITLE%1=").arg(row.trackIndex));
        row.artist = list.disc.artist;
        if (row.trackIndex < CDDA_MAX_TRACKS)
            list.disc.extendedTrackText[row.trackIndex] =
                GetXmcdField(reply, QStringLiteral("EXTT%1=").arg(row.trackIndex));
    }
    list.disc.year = GetXmcdField(reply, QStringLiteral("DYEAR="));
    list.disc.genre = GetXmcdField(reply, QStringLiteral("DGENRE="));
    // Without DGENRE, the genre is the display name of the match's category.
    if (list.disc.genre.isEmpty())
        list.disc.genre = CategoryDisplayName(match.entry.category);
    list.disc.extendedText = GetXmcdField(reply, QStringLiteral("EXTD="));
    DetectCompilation(list);
    return true;
}

SubmitDiscInput SubmitInputOf(const CDDA_TOC& toc, const TrackListModel& list) {
    SubmitDiscInput in;
    const FreedbDisc disc = FreedbDiscOf(toc);
    in.firstTrack = toc.firstTrack;
    in.trackStarts = disc.trackStarts;
    in.leadOut = disc.leadOut;
    in.artist = list.disc.artist;
    in.album = list.disc.album;
    in.year = list.disc.year;
    in.genre = list.disc.genre;
    in.discExtended = list.disc.extendedText;
    for (const TrackRow& row : list.rows)
        in.rows.push_back({row.trackIndex, row.caption, row.artist,
                           row.trackIndex < CDDA_MAX_TRACKS
                               ? list.disc.extendedTrackText[row.trackIndex]
                               : QString()});
    return in;
}

SubmitProblem PrepareSubmission(const CDDA_TOC& toc, const TrackListModel& list,
                                const QString& email, const QString& category, uint32_t revision,
                                FreedbSubmission& out) {
    // The first failing check is the one reported; out may already hold a category when NoCategory
    // returns.
    if (!IsEmailConfigured(email))
        return SubmitProblem::NoEmail;
    const SubmitDiscInput input = SubmitInputOf(toc, list);
    if (input.rows.empty() || HasEmptyOrDefaultData(input))
        return SubmitProblem::EmptyData;
    out.category = category.isEmpty() ? SubmissionCategory(input.genre) : category;
    if (!IsFreedbCategory(out.category))
        return SubmitProblem::NoCategory;
    out.discId = ComputeFreedbDiscId(toc);
    out.revision = revision;
    out.body = WriteXmcdRecord(BuildSubmission(input), out.discId, revision);
    // Content-Length counts UTF-8 bytes, so a body of one "é" is one character but two bytes.
    out.headers = SubmitHeaders(out.category, out.discId, email, out.body.toUtf8().size());
    return SubmitProblem::None;
}

void StartFreedbQuery(FreedbWorkerSlot& slot, const CDDA_TOC& toc,
                      const FreedbServerSettings& settings,
                      std::shared_ptr<FreedbQueryObserver> observer) {
    // The disc is built on the calling thread and copied into the task along with the observer's
    // shared_ptr, so the worker reads neither toc nor a freed observer.
    const FreedbDisc disc = FreedbDiscOf(toc);
    slot.Start([disc, settings, observer](const std::atomic<bool>& cancel) {
        RunFreedbQuery(disc, settings, cancel, observer.get());
    });
}

void StartFreedbSubmit(FreedbWorkerSlot& slot, const FreedbServerSettings& settings,
                       const FreedbSubmission& submission,
                       std::function<void(const QString& status)> status,
                       std::function<void(bool answered)> done) {
    // Copies of settings, submission and both callbacks go into the task; done, when set, runs
    // after the POST.
    slot.Start([settings, submission, status, done](const std::atomic<bool>& cancel) {
        const bool answered =
            RunFreedbSubmit(settings, submission.headers, submission.body, cancel, status);
        if (done)
            done(answered);
    });
}

void SetLocalDatabaseHooks(DiscLoadHooks& hooks, const QString& path) {
    // path is captured by value. The save hook passes no revision, so the stored one is kept, and
    // it ignores the result.
    hooks.lookupLocalDatabase = [path](const CDDA_TOC& toc) {
        return LookupLocalDatabase(toc, path);
    };
    hooks.saveDiscData = [path](const CDDA_TOC& toc, const TrackListModel& list) {
        SaveDiscData(toc, list, std::nullopt, nullptr, path);
    };
}

} // namespace vx
