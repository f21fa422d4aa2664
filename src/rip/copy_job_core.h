#pragma once
// What the per-track and the single-file extraction jobs share: the job's threads and its
// stop request, taking blocks from the block reader, the DSP and output path of every
// block, progress reports, and the steps after a track (tags, command, playlist) and after
// the job (sound, eject).
//
// Threads: the job thread shows the tracks one after another and finishes each (tags,
// command, playlist, status); a reader thread reads the tracks ahead of it; each output is
// encoded on a lane thread of its own (EncodeLane), several tracks at once when the reader
// is faster than one encoder. What the reader and the lanes report for a track waits in
// its TrackEvents until the job thread shows that track, so the observer sees the same
// calls in the same order as from one thread, and only from the job thread.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/job.h"
#include "cd/cdr.h"
#include "encode/completion_sound.h"
#include "encode/encoder_host.h"
#include "encode/fader.h"
#include "encode/wave_writer.h"
#include "metadata/tag_writer_choice.h"
#include "platform/safe_file.h"
#include "rip/block_pool.h"
#include "rip/command_mailbox.h"
#include "rip/copy_job_observer.h"
#include "rip/encode_lane.h"
#include "rip/lane_workers.h"
#include "rip/queue_budget.h"
#include "rip/rip_setup.h"
#include "rip/track_events.h"

namespace vx {

class TSettings;

struct CopyJobEnvironment {
    CDR& drive;
    EncoderHost& encoders;
    CopyJobObserver& observer;
    const TSettings& settings;
    CompletionSound* sound = nullptr; // none: no sound
    // Audio that may wait between the reader and the encoders, and how many tracks may be
    // on their way at once (0: one per core, at least two).
    size_t queueBytes = 0;
    uint32_t tracksAtOnce = 0;
};

inline constexpr uint32_t kRingBytes = 524288;
// Enough for the reader to stay well ahead of the encoders on any drive.
inline constexpr size_t kDefaultQueueBytes = 8u << 20;
// The error recovery holds some 30 MB of its own, and a drive read with it is slower than
// any encoder: a deep queue would only ever fill when ripping an image.
inline constexpr size_t kRecoveringQueueBytes = 2u << 20;

inline size_t DefaultQueueBytes(ReadMode mode) {
    return mode >= ReadMode::AdvancedAudioResync ? kRecoveringQueueBytes : kDefaultQueueBytes;
}

class CopyJobCore : public Job {
public:
    CopyJobCore(std::unique_ptr<RipJob> job, CopyJobEnvironment env, QString outputExtension);
    virtual ~CopyJobCore();
    CopyJobCore(const CopyJobCore&) = delete;
    CopyJobCore& operator=(const CopyJobCore&) = delete;

    void Start() override;
    // The job notices before its next block and after a command.
    void RequestStop() override;
    // Waits for the job thread to end.
    void Wait() override;
    // The niceness of the job's threads (see ThreadNiceGroup).
    bool SetNice(int nice) override { return niceGroup_.SetNice(nice); }
    JobOutcome Outcome() const override { return outcome_.load(); }
    std::optional<int> Nice() const { return niceGroup_.Nice(); }
    // Runs the job on the calling thread (for callers that already have a thread).
    void Run();

    // After Wait(), on the caller's thread: waits for the commands the job started and
    // did not wait for, and hands each failure to report, or else to the observer (called
    // from this thread then, the job being over).
    void WaitForCommands(const std::function<void(const QString&)>& report = {});

    uint32_t Succeeded() const { return succeeded_; }
    // Commands not waited for that failed, as far as they were heard of.
    uint32_t CommandFailures() const { return commandFailures_; }
    uint32_t Failed() const { return failed_; }
    bool StopRequested() const { return stop_->load(); }
    // The most audio that waited for the encoders at once.
    size_t PeakQueuedBytes() const { return budget_.Peak(); }

protected:
    virtual void Execute() = 0;

    struct Output {
        bool trackAtOnce = false;
        std::unique_ptr<CWaveWriter> wave;
        // The lane that encodes this output; every call with the encoder handle runs there.
        EncodeLane* lane = nullptr;
        EncoderHandle encoder = nullptr;
        bool encoderOpen = false;
        std::unique_ptr<Fader> fader;
        int16_t peak = 0; // largest sample seen (track-at-once) or scanned (on-the-fly)
        int level = 0;    // the filter bar's level
        uint32_t blocksSeen = 0;
        bool scale = false; // on-the-fly normalising: scale by gain
        double gain = 1.0;
        // Track-at-once: holds the name of the WAV the track goes to before it is encoded,
        // a temporary name beside the output that no user file has; gone with the Output.
        std::unique_ptr<SafeFile> wavFile;
    };

    // One selected track on its way through the job. The reader and the lanes fill it and
    // end its events; the job thread reads the results after the end.
    struct TrackWork {
        CTRACKINFO* track = nullptr;
        TrackEvents events;
        Output out; // the per-track jobs' output
        std::unique_ptr<EncodeLane> lane;
        uint32_t skips = 0, syncFailures = 0;
        // Sectors (disc addresses) the secure read modes gave up on, in reading order.
        std::vector<uint32_t> damaged;
        // CRC32 of the track's audio as read (before any DSP): the copy's, and with test
        // and copy the first reading's.
        uint32_t copyCrc = 0, testCrc = 0;
        // AccurateRip's sums of the copy, when the reading was the track as on the disc.
        std::unique_ptr<ArTrackChecksum> ar;
        std::optional<ArTrackSums> arSums;
        int peak = 0; // largest sample as read, for the log
        bool copied = false, tested = false;
        QString outputName;
        QString detail; // what the status text alone does not say (which file, why)
        bool shown = false;
        // A lane or the reader has taken on to end the track's events (reader thread).
        bool handed = false;
        // The reader is through with the track; until then its lane and output stay even
        // when the track has already ended (a lane that failed early).
        std::atomic<bool> readerFinished{false};
    };

    // --- job thread
    void beginJob(); // counters, totals, works, "Initializing...", tray
    void announceTrack(TrackWork& w, bool withFileName);
    // Shows what the reader and the lanes report for the track until it has ended.
    uint32_t awaitTrack(TrackWork& w);
    void endTrack(uint32_t status, double doneBefore, TrackWork& w);
    void finishJob(); // done line, tray, sound, eject, busy flag
    // The sectors the block's reading gave up on, into the track's list and shown.
    void noteDamage(TrackWork& w, const CDRDATA& block);
    // Runs body on the reader thread.
    void startReader(std::function<void()> body);
    // Ends what is still under way, waits for the reader and the lanes, and takes away the
    // files of tracks that were never shown.
    void endReading();
    double trackSectors(const CTRACKINFO& t) const; // length + end offset - start offset

    // --- reader thread
    // Waits until fewer tracks than allowed are on their way; false once the job ends.
    bool acquireTrackSlot();
    // Ends every track the reader did not get to (the job is over for them).
    void endUnreadTracks();
    bool aborted() const { return abort_.load(); }
    // A lane for out that ends the work with finish; out.lane points at it.
    std::unique_ptr<EncodeLane> makeLane(Output& out, EncodeLane::Finish finish);
    // Range of the track after the offsets; false when it ends before it starts.
    bool trackRange(const CTRACKINFO& t, uint32_t& start, uint32_t& end) const;
    uint32_t startReading(uint32_t start, uint32_t end); // 0, 5 or 1
    // Test and copy's first reading: the track's CRC32 into w.testCrc. Ok when it is off.
    uint32_t testReading(TrackWork& w, uint32_t start, uint32_t end);
    // After the copy: the mismatch status when the two readings differ.
    uint32_t compareTestAndCopy(const TrackWork& w) const;
    CDRDATA* nextBlock();
    void stopReading();
    // A pass over the reading already started that only looks at the audio: each block goes
    // to look (false ends the pass early), the track's progress runs to trackPercent, and
    // the reading is stopped at the end. Cancelled, a read error or ok.
    uint32_t readingPass(TrackWork& w, double length, double trackPercent,
                         const std::function<bool(const CDRDATA& block, double sectors)>& look);

    // --- output
    uint32_t initFader(Output& out);
    // The track's encode as every copy mode asks for it, with the tags the encoder gets.
    EncodeRequest encodeRequest(const CTRACKINFO& t) const;
    // Queues the encoder's opening on the output's lane.
    bool queueOpenEncoder(Output& out, TrackWork& w);
    uint32_t writeBlock(TrackWork& w, Output& out, uint8_t* data, size_t bytes); // DSP, fader, sink
    uint32_t writeSilence(Output& out, uint32_t tenths);
    // Leading silence, then every block of the reading through the DSP into the output;
    // on a failure the reading is stopped and the status returned. Progress: the job gets
    // jobShare of each sector; the track percent runs from trackBase by trackScale.
    uint32_t copyTrackAudio(TrackWork& w, Output& out, double length, double jobShare,
                            double trackScale, double trackBase);
    uint32_t finishFader(Output& out);
    // Into the lane's encoder or the WAV; filter = false keeps inserted silence from the
    // silence filter.
    uint32_t sink(Output& out, const uint8_t* data, size_t bytes, bool filter = true);
    // Why the output's lane took no more work.
    uint32_t refusedStatus(const Output& out) const;
    // On the lane: encoder gone, or the WAV.
    void abandonOutput(Output& out);
    uint32_t closeEncoder(Output& out, QString& outputName);
    // The status; a file-creation one notes where and why for the track's status line.
    uint32_t withCause(uint32_t status, TrackWork& w);

    // --- after the audio (job thread)
    // Tags, command and playlist line of a finished file. A stop request at any step takes
    // the file away again: a cancelled track leaves nothing.
    uint32_t finishOutput(TrackWork& w, bool showSteps, bool playlistLine);
    uint32_t tagOutput(const CTRACKINFO& t, const QString& outputName, bool showSteps);
    uint32_t runCommand(const CTRACKINFO& t, const QString& outputName);
    // Shows what the commands not waited for reported; in the middle of a track the
    // track's line is shown again, so its result does not land on a command's line.
    void showCommandMail(bool midTrack);
    void appendPlaylist(TrackWork& w);
    uint32_t cancelFinishedOutput(const QString& outputName);

    // --- progress (reader thread)
    void resetTrackClock(TrackWork& w);
    // After trackDone_ and readDone_ grew by sectors: reports progress every 10 sectors
    // (track percent = trackDone_ x scale / length + base) and the times once a second.
    void addProgress(TrackWork& w, double sectors, double trackLength, double trackScale,
                     double trackBase);
    void showProgress(TrackWork& w, double trackPercent);
    TimesInfo timesNow(double trackLength) const;

    std::unique_ptr<RipJob> job_;
    CDISCINFO& disc_;
    const CSAVESETTINGS& save_;
    RipVerification verification_;
    CopyJobEnvironment env_;
    QString extension_;
    std::shared_ptr<std::atomic<bool>> stop_;
    // Set by a stop and when the job ends early: the reader and the lanes give up.
    std::atomic<bool> abort_{false};
    std::atomic<JobOutcome> outcome_{JobOutcome::NotFinished};
    QueueBudget budget_;
    BlockPool pool_;                                // the lanes' copies of the blocks
    ThreadNiceGroup niceGroup_;                     // the job's threads
    LaneWorkers workers_{&niceGroup_};              // outlives every lane
    std::vector<std::unique_ptr<TrackWork>> works_; // the selected tracks in disc order
    std::unique_ptr<EncodeLane> jobLane_;           // single file: one lane for every track

    // Job thread.
    uint32_t succeeded_ = 0, failed_ = 0, selectedCount_ = 0, ordinal_ = 0;
    uint32_t skips_ = 0, syncFailures_ = 0;
    double totalSectors_ = 0, jobDone_ = 0, totalPercent_ = 0;
    std::chrono::steady_clock::time_point jobStart_;

    // Reader thread.
    double readDone_ = 0, trackDone_ = 0, sinceUpdate_ = 0;
    std::chrono::steady_clock::time_point trackStart_;
    int64_t lastSecond_ = -1;

private:
    std::shared_ptr<CommandMailbox> commandMail_ = std::make_shared<CommandMailbox>();
    uint32_t commandFailures_ = 0;
    QString trackLine_; // the current track's "Extracting …" line

    std::mutex slotMutex_;
    std::condition_variable slotFreed_;
    uint32_t tracksUnderWay_ = 0; // started by the reader, not yet ended by the job thread
    uint32_t tracksAtOnce_ = 2;

    std::thread thread_;
    std::thread reader_;
};

} // namespace vx
