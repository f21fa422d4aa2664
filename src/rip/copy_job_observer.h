#pragma once
// What an extraction job tells whoever watches it: the progress dialogs, the command line,
// the tests. Calls come from the job's thread; a GUI marshals them to its own thread.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "app/job.h"

namespace vx {

struct RipLog;

struct NewTrackInfo {
    QString caption;    // "Track 2 of 5 (Track 7)"
    QString fileName;   // output path with extension, "Play via Soundcard", or empty when unchanged
    QString statusLine; // "Extracting <title>..."
};

struct TimesInfo {
    uint32_t trackElapsed = 0, trackRemaining = 0; // seconds
    double trackSpeed = 0;
    uint32_t totalElapsed = 0, totalRemaining = 0;
    double totalSpeed = 0;
};

// A track's end, for a rip log: its result and what the job measured of it.
struct TrackResultInfo {
    uint32_t trackNumber = 0;
    uint32_t status = 0; // 0: success (job_status.h)
    QString text;        // the result as shown
    QString fileName;    // the finished file (single file: on its last track); else empty
    QStringList suspicious; // ranges of damaged sectors within the track ("0:13.33–0:13.37")
    QString isrc;           // from the disc; empty when it has none
    uint32_t skips = 0, syncFailures = 0;
    int32_t readOffset = 0; // stereo frames the reading was shifted by
    // CRC32 of the track's audio as read, before any DSP: the copy's, and test and copy's
    // first reading's. Valid only where the flag says that reading was complete.
    bool copied = false, tested = false;
    uint32_t copyCrc = 0, testCrc = 0;
};

// Beside the job events: status lines (always plain), progress with the track as the part,
// steps such as "Normalizing..." (percent -1 where the step has no bar of its own).
class CopyJobObserver : public JobEvents {
public:
    virtual void AppendStatus(const QString& text) = 0; // appended to the last line
    // The track's caption and first line; its times start again from zero.
    virtual void NewTrack(const NewTrackInfo& info) = 0;
    virtual void ShowTimes(const TimesInfo& times) = 0;
    // After the track's result was appended to its status line.
    virtual void TrackDone(const TrackResultInfo&) {}
    // The rip log was written to path (before Finished).
    virtual void LogWritten(const RipLog&, const QString& /*path*/) {}
};

} // namespace vx
