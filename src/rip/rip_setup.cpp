/*
 * Builds one rip job from the track list, the disc's table of contents, the option controls and
 * the drive's stored settings. BuildRipJob first settles the selection with SelectRowsForRip, then
 * fills a CDISCINFO track by track through fillTrack and SongOfRow. Next it has
 * AssignTrackOutputPaths name the files, fills CSAVESETTINGS through fillOptions, and last
 * prepares the RipVerifySetup for AccurateRip and the log. The caller gets Ready with the job,
 * Refused with a message, or Nothing, and the list it passed keeps the selection changes.
 */
#include "rip/rip_setup.h"

#include <QFileInfo>

#include "app/settings.h"
#include "rip/msf_field.h"

namespace vx {

// Title and artist come from the row; album, year, genre, comment and barcode are the same for
// every track of the disc.
CSongInfo SongOfRow(const DiscFields& disc, const TrackRow& row, uint32_t number) {
    CSongInfo song;
    song.title = row.caption;
    song.number = number;
    song.artist = row.artist;
    song.album = disc.album;
    song.year = disc.year;
    song.genre = disc.genre;
    song.comment = disc.extendedText;
    // The ISRC is indexed by disc track number and is read only for numbers up to CDDA_MAX_TRACKS;
    // above that the song keeps its default isrc.
    if (number <= CDDA_MAX_TRACKS)
        song.isrc = disc.codes.isrcs[number];
    song.barcode = disc.codes.mcn;
    return song;
}
namespace {

int countSelected(const TrackListModel& list) {
    int n = 0;
    for (const TrackRow& row : list.rows)
        n += row.selected ? 1 : 0;
    return n;
}

// Copies the TOC entry's position, both as LBA and as minute/second/frame parts, with the row's
// caption and selection. followedByData is reset here and set afterwards by BuildRipJob for the
// track before a trailing data track.
void fillTrack(CTRACKINFO& t, const TrackRow& row, uint32_t number, const CDDA_TOC_ENTRY& e,
               const DiscFields& disc) {
    t.title = row.caption;
    t.selected = row.selected;
    t.start = e.startLba;
    t.length = e.lengthSectors;
    t.startMinute = e.startMinute;
    t.startSecond = e.startSecond;
    t.startFrame = e.startFrame;
    t.lengthMinutes = e.lengthMinutes;
    t.lengthSeconds = e.lengthSeconds;
    t.lengthFrames = e.lengthFrames;
    t.followedByData = false;
    t.trackNumber = number;
    t.song = SongOfRow(disc, row, number);
}

// Most fields come from the option controls; the reading values (sectors per read, read mode,
// offsets, swaps, overflow check) are read from the settings stored under this drive's name.
void fillOptions(CSAVESETTINGS& s, const RipOptions& o, const TSettings& settings,
                 const QString& drive) {
    s.id3v1 = o.id3v1;
    s.id3v2 = o.id3v2;
    // Only bit 0 of channelIndex survives, and bit 7 is added when only that channel is copied.
    // For example, channelIndex 1 with copyOnlyChannel gives 0x81, and channelIndex 2 without it
    // gives 0.
    s.channelWord = (o.channelIndex & kChannelRight) | (o.copyOnlyChannel ? kChannelCopyOnly : 0);
    // Normalising is not offered in single-file output.
    s.normalize = o.normalize && o.copyMode != CopyMode::SingleFile;
    s.normalizePercent = o.normalizePercent;
    s.stripSilence = o.stripSilence;
    s.keepLeading = o.keepLeading;
    s.keepTrailing = o.keepTrailing;
    s.leadingSilence = o.leadingSilence;
    s.trailingSilence = o.trailingSilence;
    s.fadeIn = o.FadeInTenths();
    s.fadeOut = o.FadeOutTenths();
    s.encoderIndex = o.encoderIndex;
    s.subformatIndex = o.subformatIndex;
    s.fileFormatIndex = 0;
    // Both on-the-fly and single-file modes count as on the fly; only track-at-once turns it off.
    s.onTheFly = o.copyMode != CopyMode::TrackAtOnce;
    s.singleFile = o.copyMode == CopyMode::SingleFile;
    s.encoderName = o.encoderName;
    s.subformatName = o.subformatName;
    s.fileFormatName = o.fileFormatName;
    s.windowsFormat = o.windowsFormat;
    if (s.windowsFormat)
        s.encoderIndex = kWindowsFormatEncoder;
    s.runCommand = o.runCommand;
    s.waitForCommand = o.waitForCommand;
    s.deleteOutput = o.deleteOutput;
    s.command = o.command;
    s.soundCard = o.soundCard && !o.windowsFormat;
    s.sectorsPerRead = static_cast<uint32_t>(settings.Read(drive, codes::SectorsPerRead));
    s.readMode = static_cast<ReadMode>(settings.Read(drive, codes::ReadModeCode));
    s.offsetsOn = settings.Read(drive, codes::ApplyOffsets);
    s.startOffset = settings.Read(drive, codes::TrackOffsetStart);
    s.endOffset = settings.Read(drive, codes::TrackOffsetEnd);
    s.swapChannels = settings.Read(drive, codes::SwapChannels);
    s.swapByteOrder = settings.Read(drive, codes::SwapByteOrder);
    s.readOffset = settings.Read(drive, codes::ReadOffset);
    s.testAndCopy = o.testAndCopy;
    s.damage = {o.rereads, o.keepDamaged};
    s.noOverflowCheck = settings.Read(drive, codes::NoOverflowCheck);
}

} // namespace

// Each row is compared with the first row. An empty list never reaches front() and counts as no
// compilation, and so does a one-row list.
bool ListIsCompilation(const TrackListModel& list) {
    for (const TrackRow& row : list.rows)
        if (row.artist != list.rows.front().artist)
            return true;
    return false;
}

// The order matters: all rows are selected first, and data tracks are removed after that. For
// example, three audio rows and one data row with nothing selected end with the three audio rows
// selected. A list of only data tracks returns false.
bool SelectRowsForRip(TrackListModel& list) {
    if (countSelected(list) == 0)
        for (TrackRow& row : list.rows)
            row.selected = true;
    for (TrackRow& row : list.rows)
        if (row.image == kTrackImageData)
            row.selected = false;
    return countSelected(list) > 0;
}

RipSetup BuildRipJob(TrackListModel& list, const CDDA_TOC& toc, const RipOptions& options,
                     const TSettings& settings, const QString& driveName) {
    RipSetup result;
    // An empty list leaves the default outcome, Nothing.
    if (list.rows.empty())
        return result;

    auto job = std::make_unique<RipJob>();
    CDISCINFO& disc = job->disc;
    disc.compilation = ListIsCompilation(list);
    disc.wholeDisc = true;

    // From here on the list's selection has been changed, even if the job is later refused.
    if (!SelectRowsForRip(list))
        return result;

    const uint32_t first = toc.firstTrack, last = toc.lastTrack;
    // entries[0] serves as the disc's end here, so the length is that start minus the first
    // track's start. For example, 0 and 200000 give a length of 200000 sectors.
    disc.discStart = toc.entries[first].startLba;
    disc.discLength = toc.entries[0].startLba - disc.discStart;
    disc.firstIndex = first - 1;
    disc.lastIndex = last - 1;

    // A row's disc number is the first track plus its zero-based trackIndex. For example, with
    // first 1 and trackIndex 4 it is track 5, which fills disc.tracks[4] from toc.entries[5]. Rows
    // whose number falls outside 1..last are skipped.
    for (size_t p = 0; p < list.rows.size() && first + p <= last; ++p) {
        const TrackRow& row = list.rows[p];
        const uint32_t n = first + row.trackIndex;
        if (n < 1 || n > last)
            continue;
        fillTrack(disc.tracks[n - 1], row, n, toc.entries[n], list.disc);
        // Data rows never count against a whole-disc rip; only an unselected audio row clears it.
        if (!row.selected && row.image != kTrackImageData)
            disc.wholeDisc = false;
    }
    // When the last track is data, the track before it is marked. For example, with last 12 that
    // is tracks[10], which is track 11.
    if ((toc.entries[last].flags & CDDA_TRACK_FLAG_DATA) && last > 1)
        disc.tracks[last - 2].followedByData = true;

    // Any message returned refuses the job, and the partly built job is discarded.
    if (auto message = AssignTrackOutputPaths(disc, options.outputFolder, options.fileTemplate,
                                              options.copyMode, options.naming)) {
        result.outcome = RipSetup::Outcome::Refused;
        result.message = *message;
        return result;
    }

    CSAVESETTINGS& save = job->save;
    // The playlist's path is taken from the first selected track, so it depends on the output
    // paths just assigned.
    if (options.playlist) {
        for (const CTRACKINFO& t : disc.tracks) {
            if (t.selected) {
                save.playlist = true;
                save.playlistPath =
                    PlaylistPath(t.outputPath, t.song, disc.compilation, options.naming);
                break;
            }
        }
    }
    fillOptions(save, options, settings, driveName);

    // The same start offset is added to every track and every track gets the same length, selected
    // or not. An unparsable field falls back to a default Msf{}. Because start and length then
    // differ from the TOC, ChecksumFor gives these tracks no checksum.
    if (options.setTrackRange) {
        const uint32_t start = MsfToFrames(ParseMsfField(options.trackStart).value_or(Msf{}));
        const uint32_t length = MsfToFrames(ParseMsfField(options.trackLength).value_or(Msf{}));
        for (CTRACKINFO& t : disc.tracks) {
            t.start += start;
            t.length = length;
        }
    }

    // The first selected track with a path gives the folder the log falls back to when no file is
    // kept.
    RipVerifySetup& verify = job->verify;
    for (const CTRACKINFO& t : disc.tracks)
        if (t.selected && !t.outputPath.isEmpty()) {
            verify.folder = QFileInfo(t.outputPath).absolutePath();
            break;
        }
    verify.accurateRip = options.accurateRip;
    verify.toc = toc;
    // Without disc ids, ChecksumFor returns null for every track and judge does nothing.
    if (options.accurateRip)
        verify.ids = ComputeArDiscIds(toc);
    verify.server = ArServerSettings::FromSettings(settings);
    // A server named in the options takes the place of the one stored in the settings.
    if (!options.accurateRipServer.isEmpty())
        verify.server.server = options.accurateRipServer;
    verify.writeLog = options.writeLog;
    verify.program = QStringLiteral("Vexcord " VEXCORD_VERSION);
    verify.drive = driveName;
    verify.album = list.disc.album;
    // These lines head the log. The sectors-per-read and damage lines read from save, so
    // fillOptions must already have run.
    verify.options = {
        QStringLiteral("Album: %1").arg(list.disc.album),
        QStringLiteral("Artist: %1").arg(list.disc.artist),
        QStringLiteral("Copy mode: %1")
            .arg(options.copyMode == CopyMode::TrackAtOnce  ? "track-at-once"
                 : options.copyMode == CopyMode::SingleFile ? "single file"
                                                            : "on-the-fly"),
        QStringLiteral("Encoder: %1 %2").arg(options.encoderName, options.subformatName),
        QStringLiteral("Catalogue number (MCN): %1")
            .arg(list.disc.codes.mcn.isEmpty() ? QStringLiteral("none") : list.disc.codes.mcn),
        QStringLiteral("Sectors per read: %1").arg(save.sectorsPerRead),
        QStringLiteral("Damaged sectors (read modes 2-4): read %1 times, then %2")
            .arg(save.damage.rereads)
            .arg(save.damage.keepBestCopy ? QStringLiteral("the best copy is kept")
                                          : QStringLiteral("the track fails"))};

    result.outcome = RipSetup::Outcome::Ready;
    result.job = std::move(job);
    return result;
}

} // namespace vx
