#pragma once
// What the per-track and the single-file extraction jobs share: the job thread and its
// stop request, taking blocks from the block reader, the DSP and output path of every
// block, progress reports, and the steps after a track (tags, command, playlist) and after
// the job (sound, eject).
//
// Threads: the job runs on its own thread; the block reader posts blocks to that thread's
// queue; the observer is called from the job thread.

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "cd/cdr.h"
#include "encode/encoder_host.h"
#include "encode/fader.h"
#include "encode/wave_writer.h"
#include "metadata/tag_writer_choice.h"
#include "platform/safe_file.h"
#include "rip/command_mailbox.h"
#include "rip/copy_job_observer.h"
#include "rip/rip_setup.h"

namespace vx {

class TSettings;

// Where the job plays its completion sound. Tests and machines without sound use a null
// player; the command line waits for the sound before it exits.
class CompletionSound {
public:
    virtual ~CompletionSound() = default;
    virtual void Play(const QString& wavFile) = 0;
};

struct CopyJobEnvironment {
    CDR& drive;
    EncoderHost& encoders;
    CopyJobObserver& observer;
    const TSettings& settings;
    CompletionSound* sound = nullptr; // none: no sound
};

inline constexpr uint32_t kRingBytes = 524288;

class CopyJobCore {
public:
    CopyJobCore(std::unique_ptr<RipJob> job, CopyJobEnvironment env, QString outputExtension);
    virtual ~CopyJobCore();
    CopyJobCore(const CopyJobCore&) = delete;
    CopyJobCore& operator=(const CopyJobCore&) = delete;

    // Runs the job on its own thread.
    void Start();
    // Asks the job to stop; it notices before its next block and after a command.
    void RequestStop();
    // Waits for the job thread to end.
    void Wait();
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

protected:
    virtual void Execute() = 0;

    // --- job level
    void beginJob(); // counters, totals, "Initializing...", tray
    void announceTrack(const CTRACKINFO& t, bool withFileName);
    void endTrack(uint32_t status, double doneBefore, const CTRACKINFO& t);
    void finishJob();                               // done line, tray, sound, eject, busy flag
    double trackSectors(const CTRACKINFO& t) const; // length + end offset - start offset

    // --- reading
    // Range of the track after the offsets; false when it ends before it starts.
    bool trackRange(const CTRACKINFO& t, uint32_t& start, uint32_t& end) const;
    uint32_t startReading(uint32_t start, uint32_t end); // 0, 5 or 1
    CDRDATA* nextBlock();
    void stopReading();

    // --- output
    struct Output {
        bool trackAtOnce = false;
        std::unique_ptr<CWaveWriter> wave;
        EncoderHandle encoder = nullptr;
        bool encoderOpen = false;
        std::unique_ptr<Fader> fader;
        int16_t peak = 0; // largest sample seen (track-at-once) or scanned (on-the-fly)
        int level = 0;    // the filter bar's level
        uint32_t blocksSeen = 0;
        bool scale = false; // on-the-fly normalising: scale by gain
        double gain = 1.0;
        std::vector<uint8_t> scratch;
        // Track-at-once: holds the name of the WAV the track goes to before it is encoded,
        // a temporary name beside the output that no user file has; gone with the Output.
        std::unique_ptr<SafeFile> wavFile;
    };
    uint32_t initFader(Output& out);
    // The track's encode as every copy mode asks for it, with the tags the encoder gets.
    EncodeRequest encodeRequest(const CTRACKINFO& t) const;
    uint32_t openEncoder(Output& out, const CTRACKINFO& t);
    uint32_t writeBlock(Output& out, uint8_t* data, size_t bytes); // DSP, fader, sink
    uint32_t writeSilence(Output& out, uint32_t tenths);
    // Leading silence, then every block of the reading through the DSP into the output;
    // on a failure the output is abandoned and the reading stopped. Progress: the job gets
    // jobShare of each sector; the track percent runs from trackBase by trackScale.
    uint32_t copyTrackAudio(Output& out, double length, double jobShare, double trackScale,
                            double trackBase);
    uint32_t failTrack(Output& out, uint32_t status); // abandon, stop reading, status
    uint32_t finishFader(Output& out);
    // Into the encoder or the WAV; filter = false keeps inserted silence from the silence
    // filter.
    uint32_t sink(Output& out, const uint8_t* data, size_t bytes, bool filter = true);
    void abandonOutput(Output& out); // encoder or WAV gone
    uint32_t closeEncoder(Output& out, QString& outputName);

    // --- after the audio
    // Tags, command and playlist line of a finished file. A stop request at any step takes
    // the file away again: a cancelled track leaves nothing.
    uint32_t finishOutput(const CTRACKINFO& t, const QString& outputName, bool showSteps,
                          bool playlistLine);
    uint32_t tagOutput(const CTRACKINFO& t, const QString& outputName, bool showSteps);
    uint32_t runCommand(const CTRACKINFO& t, const QString& outputName);
    // Shows what the commands not waited for reported; in the middle of a track the
    // track's line is shown again, so its result does not land on a command's line.
    void showCommandMail(bool midTrack);
    void appendPlaylist(const QString& outputName);
    // The status; a file-creation one notes where and why for the track's status line.
    uint32_t withCause(uint32_t status, const CTRACKINFO& t);
    uint32_t cancelFinishedOutput(const QString& outputName);

    // --- progress
    void resetTrackClock();
    // After trackDone_ and jobDone_ grew by sectors: reports progress every 10 sectors
    // (track percent = trackDone_ x scale / length + base) and the times once a second.
    void addProgress(double sectors, double trackLength, double trackScale, double trackBase);
    void showProgress(double trackPercent);

    std::unique_ptr<RipJob> job_;
    CDISCINFO& disc_;
    const CSAVESETTINGS& save_;
    CopyJobEnvironment env_;
    QString extension_;
    std::shared_ptr<std::atomic<bool>> stop_;

    uint32_t succeeded_ = 0, failed_ = 0, selectedCount_ = 0, ordinal_ = 0;
    uint32_t skips_ = 0, syncFailures_ = 0, trackSkips_ = 0, trackSyncFailures_ = 0;
    // What the track's status text alone does not say (which file, why), shown after it.
    QString trackDetail_;
    double totalSectors_ = 0, jobDone_ = 0, trackDone_ = 0, sinceUpdate_ = 0;
    double totalPercent_ = 0;
    std::chrono::steady_clock::time_point jobStart_, trackStart_;
    int64_t lastSecond_ = -1;

private:
    std::shared_ptr<CommandMailbox> commandMail_ = std::make_shared<CommandMailbox>();
    uint32_t commandFailures_ = 0;
    QString trackLine_; // the current track's "Extracting …" line

    std::thread thread_;
};

} // namespace vx
