#pragma once
// The result of one extracted track, its status text, and the job's closing line.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vx {

enum JobStatus : uint32_t {
    kStatusOk = 0,
    kStatusReadError = 1,
    kStatusCancelled = 2,
    kStatusBufferOverflow = 3,
    kStatusDriverFail = 4,
    kStatusOutOfMemory = 5,
    kStatusInvalidParameters = 6,
    kStatusWriteError = 7,
    kStatusFileCreationError = 8,
    kStatusUndefinedError = 9,
    kStatusEncoderDriverError = 10,
    kStatusEncoderWriteError = 11,
    kStatusEncoderFileCreationError = 12,
    kStatusEncoderInvalidParameters = 13,
    kStatusEncoderMemory = 14,
    kStatusEncoderUndefined = 15,
    kStatusEncoderOther = 16,
    kStatusEncoderSourceOpen = 17,
    kStatusEncoderSourceRead = 18,
    kStatusEncoderMoveFailed = 19,
    kStatusNormalizerFirst = 20, // normaliser code n is status n + 19, n = 1..11
    kStatusNormalizerLast = 30,
    kStatusNormalizerUnknown = 31,
    kStatusTagFailed = 32,
    kStatusAdapterOverflow = 33,
    kStatusCommandFailed = 34,
    kStatusTestCopyMismatch = 35, // the two readings of test and copy differ
    kStatusReadsDisagree = 36,    // a sector read every time, never the same twice
    kStatusDamaged = 37,          // sectors given up on; the file holds the best copy
};

// The fixed text of a status; "Undefined status" for a code without one.
QString StatusText(uint32_t status);

// The text of a successful track: its skipped sectors and synchronisation failures.
QString SuccessText(uint32_t skips, uint32_t syncFailures);

// The text shown for a track's result: SuccessText for 0, StatusText otherwise.
QString TrackResultText(uint32_t status, uint32_t skips, uint32_t syncFailures);

// "Suspicious position 0:13.33–0:13.37" (more: "positions", comma-separated): the damaged
// sectors (disc addresses, ascending) as times within the track that starts at trackStart,
// each run of neighbours one range.
QString SuspiciousPositionsText(const std::vector<uint32_t>& damaged, uint32_t trackStart);
// The ranges alone, as the rip log and JSON list them.
QStringList SuspiciousRanges(const std::vector<uint32_t>& damaged, uint32_t trackStart);

// Statuses after which the per-track job stops instead of going on with the next track.
bool IsFatalStatus(uint32_t status);

// Maps an encoder's open or write result (1-5) to a status.
uint32_t StatusFromEncoderOpen(int result);
// Maps a block write's result: 3 and 4 have their own statuses, others are undefined.
uint32_t StatusFromEncoderWrite(int result);
// Maps a whole-file encode's result (0-10+).
uint32_t StatusFromWholeFileEncode(int result);
// Maps a normaliser exception code.
uint32_t StatusFromNormalizer(int code);
// Maps a WAV writer exception code (1 creation, 2 write).
uint32_t StatusFromWaveWriter(int code);

// "Done, …" with the job-wide counts.
QString JobDoneLine(uint32_t succeeded, uint32_t failed, uint32_t skips, uint32_t syncFailures);

// The closing line of a job that was told to stop: "Cancelled", with the tracks that were
// finished before and the counts.
QString JobCancelledLine(uint32_t finished, uint32_t skips, uint32_t syncFailures);

} // namespace vx
