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
    CTRACKINFO* first = works_.empty() ? nullptr : works_.front()->track;
    for (const auto& work : works_) {
        if (work->track != first) {
            work->track->outputPath = first->outputPath;
            work->track->song = first->song;
        }
    }
    startReader([this] { readTracks(); });
    for (const auto& work : works_) {
        TrackWork& w = *work;
        announceTrack(w, w.track == first);
        const double before = jobDone_;
        uint32_t status = awaitTrack(w);
        if (status == kStatusOk && work == works_.back())
            status = finishOutput(w, false, false); // a stop takes the file away
        else if (status == kStatusOk && StopRequested())
            status = kStatusCancelled; // the lane drops the unfinished file
        if (status != kStatusOk) {
            // The tracks before it went into the same file, which is now lost.
            failed_ += succeeded_;
            succeeded_ = 0;
        }
        endTrack(status, before, w);
        if (status != kStatusOk)
            break;
    }
    endReading(); // the lane abandons a file it did not finish
    finishJob();
}

void TCopyThread2::readTracks() {
    jobLane_ = makeLane(out_, [this](uint32_t status) {
        if (status != kStatusOk)
            abandonOutput(out_); // a failed job leaves no partial file
        // The tracks whose audio the lane did not get through end with it.
        for (const auto& work : works_)
            work->events.Complete(status != kStatusOk ? status : kStatusCancelled);
    });
    for (const auto& work : works_)
        work->handed = true;
    for (const auto& work : works_) {
        const uint32_t r = readTrack(*work, work == works_.front(), work == works_.back());
        work->readerFinished.store(true);
        if (r) {
            jobLane_->Fail(r);
            break;
        }
    }
    jobLane_->Close();
}

uint32_t TCopyThread2::readTrack(TrackWork& w, bool first, bool last) {
    Output& out = out_;
    if (first)
        if (uint32_t r = initFader(out))
            return r;
    uint32_t start = 0, end = 0;
    if (!trackRange(*w.track, start, end))
        return kStatusInvalidParameters;
    const double length = end - start;
    if (uint32_t r = testReading(w, start, end))
        return r;
    if (uint32_t r = startReading(start, end))
        return r;
    if (!save_.soundCard)
        CreateFolderPath(w.track->outputPath);
    if (first && !queueOpenEncoder(out, w)) {
        stopReading();
        return refusedStatus(out);
    }

    resetTrackClock(w);
    uint32_t r = copyTrackAudio(w, out, length, 1.0, 100, 0);
    if (!r)
        r = compareTestAndCopy(w);
    if (!r && save_.keepTrailing)
        r = writeSilence(out, save_.trailingSilence);
    if (!r && last)
        r = finishFader(out);
    stopReading();
    if (r)
        return r;
    if (last && !out.lane->Push([this, &w]() -> uint32_t {
            // The file takes its name only once the job shows its last track.
            if (!w.events.WaitUntilShown(abort_))
                return kStatusCancelled;
            return closeEncoder(out_, w.outputName);
        }))
        return refusedStatus(out);
    if (!out.lane->Push([&w]() -> uint32_t {
            w.events.Complete(kStatusOk);
            return kStatusOk;
        }))
        return refusedStatus(out);
    return !last && aborted() ? kStatusCancelled : kStatusOk;
}

} // namespace vx
