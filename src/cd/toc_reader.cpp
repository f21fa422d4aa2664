/*
 * Reads a disc's TOC from a CDR drive in one of four modes, with optional hooks for status text,
 * message pumping and sleeping. Normal retries the drive's TOC command. Session analysis rebuilds
 * the block from the full TOC. Subcode analysis seeks backwards from the lead-out and reads the
 * current subchannel position to find each track's start. Auto combines them, and on any failure
 * the caller's block is zeroed.
 */
#include "cd/toc_reader.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "cd/cdr.h"
#include "cd/msf.h"
#include "cd/toc_block.h"

namespace vx {

namespace {

constexpr int kTries = 5;
constexpr int kRetryMs = 50;
constexpr int64_t kLowestProbe = 151;
constexpr int64_t kHighestProbe = 449999;
// The distance back from a found track's start to the first probe: 75 frames when that track is
// audio, a larger fixed step when it is data.
constexpr int64_t kAudioStep = -75;
constexpr int64_t kDataStep = -11175;

void status(const TocReadHooks& h, const char* text) {
    if (h.status)
        h.status(QString::fromLatin1(text));
}
void pump(const TocReadHooks& h) {
    if (h.letMessagesRun)
        h.letMessagesRun();
}
// With no sleep hook a real sleep is used, so retries still wait.
void pause(const TocReadHooks& h, int ms) {
    if (h.sleep)
        h.sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setFlagsFromControl(CDDA_TOC_ENTRY& e, uint8_t control) {
    // Flag byte: the data flag, bit 0x02 always set, and the control nibble in the high four bits.
    e.flags =
        uint8_t((ControlMeansData(control) ? CDDA_TRACK_FLAG_DATA : 0) | 0x02 | (control << 4));
}

} // namespace

bool ReadTocNormal(CDR& drive, CDDA_TOC& toc, const TocReadHooks& hooks) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0) {
            pause(hooks, kRetryMs);
            pump(hooks);
        }
        if (drive.ReadTOC(toc) == CDDA_OK)
            return true;
    }
    return false;
}

bool ReadTocBySessions(CDR& drive, CDDA_TOC& toc, const TocReadHooks& hooks,
                       SessionsNeeded needed) {
    auto full = std::make_unique<CDDA_FULLTOC>();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0)
            pause(hooks, kRetryMs);
        std::memset(full.get(), 0, sizeof *full);
        // The first successful read decides; a rebuild that then fails is not retried.
        if (drive.ReadFullTOC(*full) == CDDA_OK)
            return TocFromFullToc(*full, toc, needed);
    }
    return false;
}

bool AnalyzeSubCode(CDR& drive, CDDA_TOC& toc, const TocReadHooks& hooks) {
    drive.Spin(true);
    pump(hooks);
    CDDA_TOC result;
    std::memset(&result, 0, sizeof result);
    uint32_t leadOut = 0;
    // The capacity is taken as the lead-out LBA; under 75 there is no room for the first seek, one
    // second before it.
    if (drive.ReadCapacity(leadOut) != CDDA_OK || leadOut < 75)
        return false;
    SetTocEntryStart(result.entries[0], leadOut);

    CDDA_CURRENTPOS pos{};
    if (drive.Seek(leadOut - 75) != CDDA_OK || drive.ReadCurrentPosition(pos) != CDDA_OK)
        return false;
    if (pos.track < 1 || pos.track > CDDA_MAX_TRACKS)
        return false;
    uint32_t current = pos.track;
    result.firstTrack = result.lastTrack = current;
    {
        CDDA_TOC_ENTRY& e = result.entries[current];
        // Track start from the subchannel: absolute address minus the address relative to the
        // track, e.g. 20000 - 3500 = 16500.
        const uint32_t start = pos.absoluteLba - pos.relativeLba;
        SetTocEntryStart(e, start);
        SetTocEntryLength(e, leadOut > start ? leadOut - start : 0);
        setFlagsFromControl(e, uint8_t(pos.adrControl >> 4));
    }
    auto stepOf = [&](uint32_t track) {
        return (result.entries[track].flags & CDDA_TRACK_FLAG_DATA) ? kDataStep : kAudioStep;
    };
    int64_t probe = int64_t(result.entries[current].startLba) + stepOf(current);
    // Each pass looks for the track before current, and the walk stops at track 1 or when the
    // probe leaves [151, 449999].
    while (probe >= kLowestProbe && probe <= kHighestProbe && current > 1) {
        if (drive.Seek(uint32_t(probe)) != CDDA_OK || drive.ReadCurrentPosition(pos) != CDDA_OK) {
            // A failed seek or read moves the probe one second further back.
            probe -= 75;
            continue;
        }
        if (pos.track != current - 1) {
            // Still in the same track, or in an unexpected one: step back 3 frames and look again.
            probe -= 3;
            continue;
        }
        const uint32_t p = pos.track;
        result.firstTrack = p;
        CDDA_TOC_ENTRY& e = result.entries[p];
        const uint32_t start = pos.absoluteLba - pos.relativeLba;
        SetTocEntryStart(e, start);
        setFlagsFromControl(e, uint8_t(pos.adrControl >> 4));
        const bool nextIsData = (result.entries[p + 1].flags & CDDA_TRACK_FLAG_DATA) != 0;
        const uint32_t nextStart = result.entries[p + 1].startLba;
        // The length is the distance to the next track's start, e.g. 30000 - 16500 = 13500. When
        // the next track is data, the relative position at the probe is used instead.
        SetTocEntryLength(e, p != result.lastTrack && nextIsData
                                 ? pos.relativeLba
                                 : (nextStart > start ? nextStart - start : 0));
        current = p;
        probe = int64_t(start) + stepOf(p);
    }
    toc = result;
    drive.Spin(false);
    return true;
}

bool ReadTableOfContents(CDR& drive, TocReadMode mode, CDDA_TOC& toc, const TocReadHooks& hooks) {
    status(hooks, "Reading TOC");
    pump(hooks);
    bool ok = false;
    switch (mode) {
    case TocReadMode::Normal:
        ok = ReadTocNormal(drive, toc, hooks);
        break;
    case TocReadMode::SessionAnalyze:
        ok = ReadTocBySessions(drive, toc, hooks);
        break;
    case TocReadMode::SubCodeAnalyze:
        ok = AnalyzeSubCode(drive, toc, hooks);
        break;
    case TocReadMode::Auto: {
        // Sessions count only on multi-session discs here, so a single-session disc falls through
        // to the plain TOC read.
        ok = ReadTocBySessions(drive, toc, hooks, SessionsNeeded::Several) ||
             ReadTocNormal(drive, toc, hooks);
        // Subcode analysis replaces the result only when it succeeds, so a suspect TOC it cannot
        // improve is kept.
        if (!ok || TocIsSuspect(toc)) {
            CDDA_TOC subcode;
            if (AnalyzeSubCode(drive, subcode, hooks)) {
                toc = subcode;
                ok = true;
            }
        }
        break;
    }
    }
    status(hooks, "Ready");
    if (!ok) {
        std::memset(&toc, 0, sizeof toc);
        return false;
    }
    pump(hooks);
    return true;
}

// The match ignores case; an unknown name sets *ok to false and returns Auto. ok must not be null.
TocReadMode TocReadModeFromName(const QString& name, bool* ok) {
    *ok = true;
    const QString n = name.toLower();
    if (n == QLatin1String("auto"))
        return TocReadMode::Auto;
    if (n == QLatin1String("normal"))
        return TocReadMode::Normal;
    if (n == QLatin1String("session"))
        return TocReadMode::SessionAnalyze;
    if (n == QLatin1String("subcode"))
        return TocReadMode::SubCodeAnalyze;
    *ok = false;
    return TocReadMode::Auto;
}

} // namespace vx
