/*
 * Turns a track's numeric status into text, maps the result codes of encoders, the normaliser and
 * the WAV writer onto those statuses, and builds the job's closing line. kTexts is indexed
 * directly by the header's JobStatus values, so StatusText reads the same numbers the mapping
 * functions return. SuspiciousRanges turns sorted damaged-sector addresses into m:ss.hh ranges,
 * which SuspiciousPositionsText wraps in a sentence.
 */
#include "rip/job_status.h"

#include <array>

namespace vx {
namespace {

// One entry per JobStatus value, 0 through 37 in enum order; a new status needs its text at the
// same index and a larger size, or StatusText gives "Undefined status" for it.
constexpr std::array<const char*, 38> kTexts = {
    "",
    "Failed (Read error)",
    "Cancelled",
    "Failed (Buffer overflow)",
    "Failed (CD driver fail)",
    "Failed (Out of memory)",
    "Failed (Invalid parameters)",
    "Failed (Write error, disk full?)",
    "Failed (File creation error)",
    "Failed (Undefined error code)",
    "Failed (ACD - Driver error)",
    "Failed (ACD - Write error, disk full?)",
    "Failed (ACD - File creation error)",
    "Failed (ACD - Invalid parameters)",
    "Failed (ACD - Memory Allocation Failure [decrease sectors/read setting])",
    "Failed (ACD - Undefined failure)",
    "Failed (ACD - Other Error)",
    "Failed (ACD - Error opening the source file)",
    "Failed (ACD - Error reading the source file)",
    "Failed (ACD - Error while moving the file)",
    "Failed (Normalizer - Undefined error)",
    "Failed (Normalizer - Invalid ratio, parameter incorrect)",
    "Failed (Normalizer - Error opening the source file)",
    "Failed (Normalizer - Input file is not Wave/RIFF format)",
    "Failed (Normalizer - Input wave file is invalid)",
    "Failed (Normalizer - Memory allocation failure)",
    "Failed (Normalizer - Error reading the source file)",
    "Failed (Normalizer - Source file does not contain data)",
    "Failed (Normalizer - Source file is not in supported format)",
    "Failed (Normalizer - Error writing the file, disk full?)",
    "Failed (Normalizer - General file I/O failure)",
    "Failed (Unrecognized Normalizer error)",
    "Failed",
    "Adapter memory overflow, decrease sectors per read",
    "Error executing external command",
    "Failed (Test and copy mismatch)",
    "Failed (the reads never agreed)",
    "Damaged (the best copy was kept)",
};

// m:ss.hh of a sector count.
QString trackTime(uint32_t sectors) {
    // Sectors run at 75 a second, so hundredths are sectors × 100 / 75, widened to 64 bits so the
    // product cannot overflow; 1000 sectors give 1333 hundredths, printed as 0:13.33.
    const uint32_t hundredths = uint32_t(uint64_t(sectors) * 100 / 75);
    return QString::asprintf("%u:%02u.%02u", hundredths / 6000, hundredths / 100 % 60,
                             hundredths % 100);
}

} // namespace

QStringList SuspiciousRanges(const std::vector<uint32_t>& damaged, uint32_t trackStart) {
    QStringList ranges;
    // Each run of consecutive addresses becomes one range: j stops at the first address that does
    // not follow its predecessor, and i jumps there. An empty list yields no ranges.
    for (size_t i = 0; i < damaged.size();) {
        size_t j = i + 1;
        while (j < damaged.size() && damaged[j] == damaged[j - 1] + 1)
            ++j;
        // Addresses before trackStart are clamped to 0:00.00 instead of wrapping. The end is the
        // last damaged sector plus one, so {1000, 1001, 1002} at trackStart 0 gives
        // 0:13.33–0:13.37.
        const uint32_t from = damaged[i] >= trackStart ? damaged[i] - trackStart : 0;
        const uint32_t to = damaged[j - 1] + 1 >= trackStart ? damaged[j - 1] + 1 - trackStart : 0;
        ranges << trackTime(from) + QChar(0x2013) + trackTime(to);
        i = j;
    }
    return ranges;
}

QString SuspiciousPositionsText(const std::vector<uint32_t>& damaged, uint32_t trackStart) {
    const QStringList ranges = SuspiciousRanges(damaged, trackStart);
    // Exactly one range takes the singular; any other count, zero included, takes the plural.
    return (ranges.size() == 1 ? QStringLiteral("Suspicious position ")
                               : QStringLiteral("Suspicious positions ")) +
           ranges.join(QStringLiteral(", "));
}

QString StatusText(uint32_t status) {
    if (status < kTexts.size())
        return QString::fromLatin1(kTexts[status]);
    return QStringLiteral("Undefined status");
}

QString SuccessText(uint32_t skips, uint32_t syncFailures) {
    // With both counts the shorter wording keeps the line compact, e.g. 3 and 2 give "3 skips, 2
    // sync. failures"; a clean track gives a null QString.
    if (skips && syncFailures)
        return QString::asprintf("%u skips, %u sync. failures", skips, syncFailures);
    if (skips)
        return QString::asprintf("%u sectors skipped", skips);
    if (syncFailures)
        return QString::asprintf("%u synchronization failures", syncFailures);
    return {};
}

QString TrackResultText(uint32_t status, uint32_t skips, uint32_t syncFailures) {
    return status == kStatusOk ? SuccessText(skips, syncFailures) : StatusText(status);
}

bool IsFatalStatus(uint32_t status) {
    // In enum terms these are cancelled, driver fail, out of memory, invalid parameters, write
    // error, the encoder's driver, write, invalid-parameter and memory errors, the normaliser's
    // memory and write failures, adapter overflow and a failed external command.
    switch (status) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 13:
    case 14:
    case 25:
    case 29:
    case 33:
    case 34:
        return true;
    default:
        return false;
    }
}

namespace {

// The status of result r, or fallback for a result beyond the table.
template <size_t N> uint32_t mapResult(const uint32_t (&table)[N], int r, uint32_t fallback) {
    // Negative results and results past the table's end both give the fallback, so an unknown code
    // never indexes out of bounds.
    return r >= 0 && size_t(r) < N ? table[r] : fallback;
}

} // namespace

// A full disk reads the same whichever part of the program hit it: an encoder's write error
// gets the job's own write-error status.
uint32_t StatusFromEncoderOpen(int result) {
    // Indexed by the encoder's result: result 3 becomes the general kStatusWriteError (7), not
    // kStatusEncoderWriteError, and anything outside 0–5 is kStatusUndefinedError.
    static constexpr uint32_t kMap[] = {
        kStatusOk,         kStatusEncoderInvalidParameters, kStatusEncoderFileCreationError,
        kStatusWriteError, kStatusEncoderDriverError,       kStatusEncoderMemory};
    return mapResult(kMap, result, kStatusUndefinedError);
}

uint32_t StatusFromEncoderWrite(int result) {
    // Only results 0, 3 and 4 get their own statuses; 1, 2 and anything past 4 are undefined.
    static constexpr uint32_t kMap[] = {kStatusOk, kStatusUndefinedError, kStatusUndefinedError,
                                        kStatusWriteError, kStatusEncoderDriverError};
    return mapResult(kMap, result, kStatusUndefinedError);
}

uint32_t StatusFromWholeFileEncode(int result) {
    // Result 9 maps to kStatusCancelled, so a stopped whole-file encode reads as a cancel; results
    // past 9 give kStatusEncoderUndefined.
    static constexpr uint32_t kMap[] = {kStatusOk,
                                        kStatusEncoderInvalidParameters,
                                        kStatusEncoderFileCreationError,
                                        kStatusWriteError,
                                        kStatusEncoderOther,
                                        kStatusEncoderMemory,
                                        kStatusEncoderSourceOpen,
                                        kStatusEncoderSourceRead,
                                        kStatusEncoderMoveFailed,
                                        kStatusCancelled};
    return mapResult(kMap, result, kStatusEncoderUndefined);
}

uint32_t StatusFromNormalizer(int code) {
    // Normaliser codes 1 to 11 shift by 19 into 20–30, so code 1 becomes 20, "Normalizer -
    // Undefined error"; any other code is kStatusNormalizerUnknown.
    if (code >= 1 && code <= 11)
        return static_cast<uint32_t>(code) + 19;
    return kStatusNormalizerUnknown;
}

uint32_t StatusFromWaveWriter(int code) {
    switch (code) {
    case 1:
        return kStatusFileCreationError;
    case 2:
        return kStatusWriteError;
    default:
        return kStatusUndefinedError;
    }
}

namespace {

// Appends the counts in parentheses after one space, in the same three forms as SuccessText; with
// no skips and no sync failures the line comes back unchanged.
QString withCounts(QString line, uint32_t skips, uint32_t syncFailures) {
    QString counts;
    if (skips && syncFailures)
        counts = QString::asprintf("(%u skips, %u sync. failures)", skips, syncFailures);
    else if (skips)
        counts = QString::asprintf("(%u skips)", skips);
    else if (syncFailures)
        counts = QString::asprintf("(%u sync. failures)", syncFailures);
    if (!counts.isEmpty())
        line += QLatin1Char(' ') + counts;
    return line;
}

} // namespace

QString JobDoneLine(uint32_t succeeded, uint32_t failed, uint32_t skips, uint32_t syncFailures) {
    // The counts of succeeded and failed tracks appear only when something failed: 8 and 2 with 3
    // skips give "Done, 8 track(s) were successfully extracted, 2 failed (3 skips)".
    return withCounts(failed ? QString::asprintf("Done, %u track(s) were successfully "
                                                 "extracted, %u failed",
                                                 succeeded, failed)
                             : QStringLiteral("Done, track(s) were successfully extracted"),
                      skips, syncFailures);
}

QString JobCancelledLine(uint32_t finished, uint32_t skips, uint32_t syncFailures) {
    // With no finished track the line is just "Cancelled", still followed by any counts.
    return withCounts(finished
                          ? QString::asprintf("Cancelled, %u track(s) finished before", finished)
                          : QStringLiteral("Cancelled"),
                      skips, syncFailures);
}

} // namespace vx
