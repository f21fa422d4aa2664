/*
 * Collects what a job learns about each track and, after the last one, checks the tracks against
 * AccurateRip and writes the rip log. The constructor fills the log's header from the setup and
 * the save settings. ChecksumFor hands out a checksum only when a reading matches the disc's own
 * track. TrackEnded appends one log line and one Ended entry per track, so the two lists share
 * indices, which judge relies on. Finish runs judge before writeLog, so the verdicts reach the
 * file.
 */
#include "rip/rip_verification.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <iterator>

#include "app/qt_safe_file.h"
#include "metadata/accuraterip_verdict.h"
#include "naming/reserved_characters.h"
#include "rip/copy_job_observer.h"
#include "rip/job_status.h"

namespace vx {

namespace {
constexpr int kMaxLogNameChars = 120;
}

// Control characters, backslashes and reserved characters become '_'. The name is trimmed before
// leading dots are dropped, so "  .Live " becomes "Live.log" and "..." becomes "rip.log".
QString RipLogFileName(const QString& album) {
    QString name;
    for (QChar c : album.left(kMaxLogNameChars)) {
        const bool reserved =
            c.unicode() < 0x20 || c == QLatin1Char('\\') || ReservedSlotOf(c) >= 0;
        name += reserved ? QLatin1Char('_') : c;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1); // no hidden file, no ".."
    return (name.isEmpty() ? QStringLiteral("rip") : name) + QStringLiteral(".log");
}

RipVerification::RipVerification(RipVerifySetup setup, const CSAVESETTINGS& save)
    : setup_(std::move(setup)) {
    // Any non-zero track offset while offsets are on means no reading is the disc as it is, and
    // ChecksumFor then refuses every track.
    readsDiscAsItIs_ = !(save.offsetsOn && (save.startOffset != 0 || save.endOffset != 0));
    log_.program = setup_.program;
    log_.drive = setup_.drive;
    // A read mode past the end of the name table is logged under the table's last name.
    log_.readMode = QString::fromLatin1(
        kReadModeNames[std::min<size_t>(size_t(save.readMode), std::size(kReadModeNames) - 1)]);
    log_.readOffset = save.readOffset;
    log_.options = setup_.options;
    if (save.testAndCopy)
        log_.options << QStringLiteral("Test and copy: on");
    log_.options << QStringLiteral("AccurateRip: %1").arg(setup_.accurateRip ? "on" : "off");
}

std::unique_ptr<ArTrackChecksum> RipVerification::ChecksumFor(const CTRACKINFO& track) const {
    if (!setup_.accurateRip || !setup_.ids || !readsDiscAsItIs_)
        return nullptr;
    const auto& numbers = setup_.ids->audioTrackNumbers;
    // The track must be one of the disc's audio tracks as the ids list them, and within the TOC's
    // range.
    if (std::find(numbers.begin(), numbers.end(), track.trackNumber) == numbers.end() ||
        track.trackNumber > CDDA_MAX_TRACKS)
        return nullptr;
    const CDDA_TOC_ENTRY& e = setup_.toc.entries[track.trackNumber];
    if (track.start != e.startLba || track.length != e.lengthSectors)
        return nullptr; // a range of the user's own is not what the database knows
    // The sample count is sectors times kArSamplesPerSector. The flags tell whether this is the
    // first or the last audio track of the disc.
    return std::make_unique<ArTrackChecksum>(uint64_t(track.length) * kArSamplesPerSector,
                                             track.trackNumber == numbers.front(),
                                             track.trackNumber == numbers.back());
}

void RipVerification::TrackEnded(const TrackResultInfo& result, std::optional<ArTrackSums> sums,
                                 double peakPercent) {
    RipLogTrack t;
    t.number = result.trackNumber;
    t.file = result.fileName;
    t.peakPercent = peakPercent;
    if (result.tested)
        t.testCrc = result.testCrc;
    if (result.copied)
        t.copyCrc = result.copyCrc;
    t.skips = result.skips;
    t.syncFailures = result.syncFailures;
    t.suspicious = result.suspicious;
    t.isrc = result.isrc;
    t.status = result.text.isEmpty() ? QStringLiteral("Done") : result.text;
    t.ok = result.status == kStatusOk;
    log_.tracks.push_back(t);
    // Sums are kept only for a track that ended OK, so a failed track never gets a verdict. Its
    // log line is still written.
    ended_.push_back({result.trackNumber, t.ok ? std::move(sums) : std::nullopt});
}

void RipVerification::Finish(CopyJobObserver& observer, const std::atomic<bool>& cancel) {
    if (setup_.accurateRip)
        judge(observer, cancel);
    if (setup_.writeLog)
        writeLog(observer);
}

void RipVerification::judge(CopyJobObserver& observer, const std::atomic<bool>& cancel) {
    const bool anySums = std::any_of(ended_.begin(), ended_.end(),
                                     [](const Ended& e) { return e.sums.has_value(); });
    // A missing ids record, no kept sums or a cancel skips the lookup, so no status line appears.
    if (!setup_.ids || !anySums || cancel.load())
        return;
    observer.StatusLine(QStringLiteral("Looking the disc up in AccurateRip..."),
                        StatusStyle::Plain);
    const ArLookupResult found = LookupAccurateRip(*setup_.ids, setup_.server, cancel);
    // A failed lookup appends its error to the status line and leaves every track's AccurateRip
    // field empty.
    if (found.status == ArLookupStatus::Failed) {
        observer.AppendStatus(QStringLiteral(" failed: %1").arg(found.error));
        return;
    }
    observer.AppendStatus(found.status == ArLookupStatus::Found ? QStringLiteral(" found")
                                                                : QStringLiteral(" not found"));
    const auto& numbers = setup_.ids->audioTrackNumbers;
    for (size_t i = 0; i < ended_.size(); ++i) {
        if (!ended_[i].sums)
            continue;
        const size_t index =
            size_t(std::find(numbers.begin(), numbers.end(), ended_[i].number) - numbers.begin());
        const ArTrackVerdict v = JudgeArTrack(*setup_.ids, index, *ended_[i].sums, found.pressings);
        log_.tracks[i].accurateRip = v.text;
        // The number is padded to two digits, so track 3 shows as "Track 03".
        observer.StatusLine(QStringLiteral("Track %1: %2")
                                .arg(ended_[i].number, 2, 10, QLatin1Char('0'))
                                .arg(v.text),
                            StatusStyle::Plain);
    }
}

void RipVerification::writeLog(CopyJobObserver& observer) {
    // Beside the first file kept; with none, where the files were to go: a rip where every
    // track failed needs its log most.
    QString folder = setup_.folder;
    for (const RipLogTrack& t : log_.tracks)
        if (!t.file.isEmpty()) {
            folder = QFileInfo(t.file).absolutePath();
            break;
        }
    // With no folder, or one that cannot be created, nothing is written and the observer is not
    // told.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString path = QDir(folder).filePath(RipLogFileName(setup_.album));
    QString error;
    if (!ReplaceFileContents(path, RipLogText(log_).toUtf8(), &error)) {
        observer.StatusLine(QStringLiteral("The rip log could not be written: %1").arg(error),
                            StatusStyle::Plain);
        return;
    }
    // The observer hears of the log only after its contents were written.
    observer.LogWritten(log_, path);
}

} // namespace vx
