#pragma once
// The recording of an audio CD in one session-at-once pass (`RecordAudioCd`): the cue
// sheet, CD-Text in the lead-in, the two-second pregap and the tracks back to back, fed
// through the write ring on a thread of its own; then, when asked, the disc read back from
// the recorder and every track compared with its file.

#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "writer/burn_verify.h"
#include "writer/recording_device.h"
#include "writer/recording_task.h"
#include "writer/write_ring.h"

namespace vx {

class CDevice;

inline constexpr const char* kRecordingSuccessText = "CD Created Successfully";
inline constexpr const char* kTestRecordingSuccessText =
    "Test write completed successfully (a simulation: nothing was written to the disc)";

enum class StatusStyle { Plain, Error, Success };

class RecordingObserver {
public:
    virtual ~RecordingObserver() = default;
    // The dialog's status line; errors bold red, success bold green.
    virtual void StatusLine(const QString& text, StatusStyle style) = 0;
    // The ring to poll for progress; it lives until the job is destroyed.
    virtual void RingAttached(TBuffer& ring) = 0;
    // The read-back after the recording: its start, each track's verdict as it is known,
    // and its end (why, when the disc could not be read at all).
    virtual void ReadBackStarted() {}
    virtual void TrackVerified(const TrackVerdict&) {}
    virtual void ReadBackEnded(bool /*allVerified*/, const QString& /*why*/) {}
    // The job has ended (read back and ejected when asked); the button becomes "&Close".
    // Not succeeded either when the disc does not read back as its files.
    virtual void JobEnded(bool succeeded) = 0;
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

class RecordingJob {
public:
    RecordingJob(RecordingRequest request, RecordingObserver& observer);
    ~RecordingJob(); // waits for the thread
    RecordingJob(const RecordingJob&) = delete;
    RecordingJob& operator=(const RecordingJob&) = delete;

    void Start();
    void Wait();
    // As the dialog's confirmed Cancel: the ring stops at its next put.
    void Cancel();
    bool Succeeded() const { return succeeded_; }
    bool CancelRequested() const { return cancel_; }
    TBuffer& Ring() { return ring_; }

    // The job itself, on the calling thread.
    void RecordAudioCd();

private:
    bool fail(const QString& text);
    bool putFailed();
    bool queueLeadIn();
    bool queueTracks();
    void ending();
    bool readBack();

    RecordingRequest request_;
    RecordingObserver& observer_;
    TBuffer ring_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> ringStarted_{false};
    bool succeeded_ = false;
    bool locked_ = false;
    std::thread thread_;
};

} // namespace vx
