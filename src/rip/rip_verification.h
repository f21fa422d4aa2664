#pragma once
// What a rip checks of itself besides reading: each track's AccurateRip checksums held
// against the database once the tracks are done, and the rip log written beside the files.

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "cd/cdda_api.h"
#include "cd/records.h"
#include "metadata/accuraterip_checksum.h"
#include "metadata/accuraterip_ids.h"
#include "metadata/accuraterip_lookup.h"
#include "rip/rip_log.h"
#include "rip/save_settings.h"

namespace vx {

class CopyJobObserver;
struct TrackResultInfo;

// Set up with the job, from the disc as read and the options.
struct RipVerifySetup {
    bool accurateRip = false;
    std::optional<ArDiscIds> ids; // none: the disc cannot be looked up
    CDDA_TOC toc{};
    ArServerSettings server;
    bool writeLog = false;
    QString program; // "Vexcord 6.2.0.1"
    QString drive;
    QString album;       // names the log
    QStringList options; // for the log
    QString folder;      // where the files go: the log's place when none was kept
};

class RipVerification {
public:
    RipVerification(RipVerifySetup setup, const CSAVESETTINGS& save);

    // The checksum to feed one reading of the track with; null when the reading is not the
    // track as the disc holds it (track offsets, a start or length of its own, a data
    // track) or verification is off.
    std::unique_ptr<ArTrackChecksum> ChecksumFor(const CTRACKINFO& track) const;

    // The job thread, at each track's end.
    void TrackEnded(const TrackResultInfo& result, std::optional<ArTrackSums> sums,
                    double peakPercent);

    // After the last track: the lookup, one status line a track, then the log. The
    // cancel flag ends the lookup.
    void Finish(CopyJobObserver& observer, const std::atomic<bool>& cancel);

    const RipLog& Log() const { return log_; }

private:
    struct Ended {
        uint32_t number = 0;
        std::optional<ArTrackSums> sums;
    };
    void judge(CopyJobObserver& observer, const std::atomic<bool>& cancel);
    void writeLog(CopyJobObserver& observer);

    RipVerifySetup setup_;
    bool readsDiscAsItIs_ = true;
    std::vector<Ended> ended_;
    RipLog log_;
};

// The log's name for an album: its title with the characters no file name may hold
// replaced, "rip" when empty; ".log" added.
QString RipLogFileName(const QString& album);

} // namespace vx
