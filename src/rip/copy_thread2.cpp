#include "rip/copy_thread2.h"

#include "naming/path_helpers.h"
#include "rip/job_status.h"

namespace vx {

TCopyThread2::~TCopyThread2() {
    RequestStop();
    Wait();
}

void TCopyThread2::Execute() {
    beginJob();
    CTRACKINFO* first = nullptr;
    CTRACKINFO* last = nullptr;
    for (CTRACKINFO& t : disc_.tracks) {
        if (!t.selected)
            continue;
        if (!first)
            first = &t;
        last = &t;
    }
    if (first) {
        for (CTRACKINFO& t : disc_.tracks) {
            if (t.selected && &t != first) {
                t.outputPath = first->outputPath;
                t.song = first->song;
            }
        }
    }
    for (CTRACKINFO& t : disc_.tracks) {
        if (!t.selected)
            continue;
        announceTrack(t, &t == first);
        const double before = jobDone_;
        const uint32_t status = ExtractTrack(t, &t == first, &t == last);
        if (status != kStatusOk) {
            // The tracks before it went into the same file, which is now lost.
            failed_ += succeeded_;
            succeeded_ = 0;
        }
        endTrack(status, before, t);
        if (status != kStatusOk)
            break;
    }
    abandonOutput(out_); // a failed job leaves no partial file
    finishJob();
}

uint32_t TCopyThread2::ExtractTrack(CTRACKINFO& t, bool first, bool last) {
    Output& out = out_;
    if (first)
        if (uint32_t r = initFader(out))
            return r;
    trackSkips_ = trackSyncFailures_ = 0;
    uint32_t start = 0, end = 0;
    if (!trackRange(t, start, end))
        return kStatusInvalidParameters;
    const double length = end - start;
    if (uint32_t r = startReading(start, end))
        return r;
    if (!save_.soundCard)
        CreateFolderPath(t.outputPath);
    if (first)
        if (uint32_t r = openEncoder(out, t)) {
            stopReading();
            return r;
        }

    resetTrackClock();
    if (uint32_t r = copyTrackAudio(out, length, 1.0, 100, 0))
        return r;
    if (save_.keepTrailing)
        if (uint32_t r = writeSilence(out, save_.trailingSilence))
            return failTrack(out, r);

    QString outputName;
    if (last) {
        if (uint32_t r = finishFader(out))
            return failTrack(out, r);
        if (uint32_t r = closeEncoder(out, outputName)) {
            stopReading();
            return r;
        }
    }
    stopReading();
    if (last)
        return finishOutput(t, outputName, false, false);
    return StopRequested() ? failTrack(out, kStatusCancelled) : kStatusOk;
}

} // namespace vx
