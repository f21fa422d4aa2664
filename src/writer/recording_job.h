#pragma once
// The recording of an audio CD in one session-at-once pass (`RecordAudioCd`): the cue
// sheet, CD-Text in the lead-in, the two-second pregap and the tracks back to back, fed
// through the write ring on a thread of its own; then, when asked, the disc read back from
// the recorder and every track compared with its file.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/job.h"
#include "platform/thread_nice.h"
#include "writer/burn_verify.h"
#include "writer/recording_device.h"
#include "writer/recording_progress.h"
#include "writer/recording_task.h"
#include "writer/write_ring.h"

namespace vx {

class CDevice;

inline constexpr const char* kRecordingSuccessText = "CD Created Successfully";
inline constexpr const char* kTestRecordingSuccessText =
    "Test write completed successfully (a simulation: nothing was written to the disc)";

// Beside the job events (status lines: errors bold red, success bold green): while the ring
// runs, every tick a Step with the phase ("Writing Track 3...", at the end "Completed." or
// "Cancelled.") and Progress with the track as the part and the ring's fill as the buffer,
// from a thread of the job's own; the last tick comes before the read-back.
class RecordingObserver : public JobEvents {
public:
    // The read-back after the recording: its start, each track's verdict as it is known,
    // and its end (why, when the disc could not be read at all).
    virtual void ReadBackStarted() {}
    virtual void TrackVerified(const TrackVerdict&) {}
    virtual void ReadBackEnded(bool /*allVerified*/, const QString& /*why*/) {}
    // Finished comes once the disc is read back and ejected when asked: not succeeded
    // either when the disc does not read back as its files.
};

struct RecordingRequest {
    RecordingDevice* device = nullptr;
    bool testWrite = false;
    int speedKBps = 0; // 0: the drive's own choice
    bool writeCdText = false;
    QString albumTitle;
    QString albumArtist;
    std::vector<RecordingTask*> tasks; // in disc order; their readers hold the CD-Text
    bool eject = true;
    // The recorder to read the disc back from after a recording that succeeded (a test
    // write writes nothing to read); null: no read-back. The eject waits for it.
    const CDevice* readBack = nullptr;
};

class RecordingJob : public Job {
public:
    RecordingJob(RecordingRequest request, RecordingObserver& observer);
    ~RecordingJob() override; // waits for the thread
    RecordingJob(const RecordingJob&) = delete;
    RecordingJob& operator=(const RecordingJob&) = delete;

    void Start() override;
    void Wait() override;
    // As the dialog's confirmed Cancel: the ring stops at its next put.
    void RequestStop() override;
    // The thread that reads the files; the ring's writer keeps its priority, as a drive
    // that runs dry spoils the disc.
    bool SetNice(int nice) override { return niceGroup_.SetNice(nice); }
    JobOutcome Outcome() const override { return outcome_.load(); }
    bool Succeeded() const { return succeeded_; }
    bool CancelRequested() const { return cancel_; }

    // The job itself, on the calling thread.
    void RecordAudioCd();

private:
    bool fail(const QString& text);
    bool putFailed();
    bool queueLeadIn();
    bool queueTracks();
    void ending();
    bool readBack();
    // The ticks of the ring's progress, on a thread of their own while the ring runs.
    void startTicks();
    void stopTicks(); // then the last tick, on the calling thread
    void tick();

    RecordingRequest request_;
    RecordingObserver& observer_;
    TBuffer ring_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> ringStarted_{false};
    bool succeeded_ = false;
    bool locked_ = false;
    std::atomic<JobOutcome> outcome_{JobOutcome::NotFinished};
    ThreadNiceGroup niceGroup_;
    RecordingProgressView view_;
    std::mutex tickMutex_;
    std::condition_variable tickWake_;
    bool ticksStop_ = false;
    std::thread ticker_;
    std::thread thread_;
};

} // namespace vx
