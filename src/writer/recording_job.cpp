/*
 * Records an audio CD on its own thread and reports to an observer. RecordAudioCd runs in order:
 * speed and lock, cue sheet, free-space check, then a write ring started at block -150, fed
 * CD-Text lead-in sub-channel, the pregap and each track's audio. A failing step stops the
 * sequence. ending then always cleans up, optionally reads the disc back, ejects and reports the
 * outcome. A second ticker thread samples ring progress while the ring runs. cancel_ is shared
 * with the device, the ring and the verifier, so RequestStop reaches all of them.
 */
#include "writer/recording_job.h"

#include <chrono>

#include "cd/cdr.h"
#include "writer/cd_text_packs.h"
#include "writer/cue_sheet_builder.h"
#include "writer/lead_in_subcode.h"
#include "writer/recorder_read_back.h"

namespace vx {
namespace {

// Bytes of one ring slot of audio.
constexpr size_t kPacketBytes = size_t(kBlocksPerSlot) * kAudioBlockBytes;
// Lead-in starts of a blank disc lie between 90:00:00 and the end of minute 99.
constexpr uint32_t kLeadInFloorFrames = 90 * 4500;
// The ceiling is exclusive: 450000 frames is 100:00:00, so 99:59:74 is the last start accepted.
constexpr uint32_t kLeadInCeilingFrames = 100 * 4500;

// 333000 blocks gives "74:00:00".
QString msf(uint64_t blocks) {
    return QString::asprintf("%02u:%02u:%02u", unsigned(blocks / 4500),
                             unsigned((blocks % 4500) / 75), unsigned(blocks % 75));
}

} // namespace

RecordingJob::RecordingJob(RecordingRequest request, RecordingObserver& observer)
    : request_(std::move(request)), observer_(observer), view_(request_.speedKBps) {}

// Joining here keeps the thread, whose lambda captures this, from outliving the job.
RecordingJob::~RecordingJob() {
    Wait();
}

// Call once per job: assigning to a thread_ that is still joinable terminates the program.
void RecordingJob::Start() {
    thread_ = std::thread([this] {
        const ThreadNiceGroup::Membership member(&niceGroup_);
        RecordAudioCd();
    });
}

void RecordingJob::Wait() {
    if (thread_.joinable())
        thread_.join();
}

// May be called from another thread. The device watches cancel_ through SetCancelFlag, and so does
// the read-back verifier.
void RecordingJob::RequestStop() {
    cancel_ = true;
    ring_.Cancel();
}

// Returns false so a step can be written as ok = step() || fail(...).
bool RecordingJob::fail(const QString& text) {
    observer_.StatusLine(text, StatusStyle::Error);
    return false;
}

// Tells a cue sheet the drive rejected apart from other write failures.
bool RecordingJob::putFailed() {
    return fail(ring_.CueSheetFailed()
                    ? QStringLiteral("ERROR: Cue Sheet not accepted by the drive")
                    : QStringLiteral("ERROR: Write error"));
}

void RecordingJob::RecordAudioCd() {
    RecordingDevice& device = *request_.device;
    // Tasks beyond kMaxRecordedTracks are dropped. ending, the CD-Text and the track counts then
    // see only the recorded ones.
    const size_t count = std::min<size_t>(request_.tasks.size(), kMaxRecordedTracks);
    request_.tasks.resize(count);
    // A positive speed is capped at 0xFFFE because 0xFFFF means as fast as possible: 70000 becomes
    // 65534. Zero or a negative speed requests 0xFFFF.
    device.SetWriteSpeed(request_.speedKBps > 0 ? uint16_t(std::min(request_.speedKBps, 0xFFFE))
                                                : uint16_t(0xFFFF));
    // Remembered so ending unlocks only a volume this job locked.
    locked_ = device.LockVolume();
    device.SetCancelFlag(&cancel_);

    std::vector<uint64_t> blocks;
    for (RecordingTask* t : request_.tasks)
        blocks.push_back(t->blocks);
    CueSheetPlan plan;
    QString why;
    bool ok = BuildCueSheet(blocks, request_.writeCdText, plan, &why) ||
              fail(QStringLiteral("ERROR: ") + why);
    int32_t nextWritable = 0;
    uint32_t freeBlocks = 0;
    if (ok) {
        device.SetCueSheet(request_.testWrite, plan.cueSheet);
        // This result is not checked; queueLeadIn reads again and does check.
        device.ReadDiscInfo();
        ok = device.ReadTrackInfo(nextWritable, freeBlocks) ||
             fail(QStringLiteral("ERROR: Unable to read disc information"));
    }
    // Found out now, not by a write error half-way through the disc.
    const uint64_t needed = uint64_t(plan.tracks.total) - 150;
    // The ring starts at block -150, so the first 150 blocks of the total lie before block 0 and
    // are not counted against free space. A total of 333150 needs 333000 blocks (74:00:00).
    if (ok && needed > freeBlocks)
        ok = fail(QStringLiteral("ERROR: The tracks (%1) do not fit on the disc (%2 free)")
                      .arg(msf(needed), msf(freeBlocks)));
    if (ok) {
        ok = ring_.Start(device, -150, plan.tracks, kBlocksPerSlot, kWriteRingBytes) ||
             fail(QStringLiteral("ERROR: Unable to allocate memory (16MB)!"));
        if (ok) {
            ringStarted_ = true;
            // A stop requested during the setup above is passed to the ring again now that it
            // runs.
            if (cancel_)
                ring_.Cancel();
            // The ticker runs only once the ring has started, which is also the condition ending
            // uses to stop it.
            startTicks();
            observer_.StatusLine(QStringLiteral("Writing..."), StatusStyle::Plain);
        }
    }
    // The lead-in sub-channel is queued before any audio, since it is written ahead of the pregap.
    if (ok && request_.writeCdText)
        ok = queueLeadIn();
    if (ok) {
        // The two-second pregap.
        const std::vector<uint8_t> zeros(kPacketBytes, 0);
        // Fifteen slots of kBlocksPerSlot silent blocks each, from block -150.
        for (int i = 0; ok && i < 15; ++i)
            ok = ring_.PutAudio(zeros.data(), kBlocksPerSlot) || putFailed();
    }
    if (ok)
        ok = queueTracks();
    if (ok) {
        succeeded_ = ring_.Finish();
        if (succeeded_)
            observer_.StatusLine(QLatin1String(request_.testWrite ? kTestRecordingSuccessText
                                                                  : kRecordingSuccessText),
                                 StatusStyle::Success);
        else
            fail(ring_.CueSheetFailed()
                     ? QStringLiteral("ERROR: Cue Sheet not accepted by the drive")
                     : QStringLiteral("ERROR: Write error (closing disc failed)"));
    }
    // Reached on every path, successful or not.
    ending();
}

// Builds the CD-Text packs, then locates the lead-in from the disc's reported lead-in start. It
// queues sub-channel packets from there up to block -150. A failure before anything is queued
// aborts the ring itself.
bool RecordingJob::queueLeadIn() {
    RecordingDevice& device = *request_.device;
    std::vector<CdTextTrack> texts;
    for (RecordingTask* t : request_.tasks)
        texts.push_back({t->reader->title, t->reader->artist});
    std::vector<CdTextPack> packs;
    QString why;
    if (!BuildCdTextPacks(request_.albumTitle, request_.albumArtist, texts, packs, &why)) {
        ring_.Abort();
        return fail(QStringLiteral("ERROR: ") + why);
    }
    LeadInSubcode subcode;
    subcode.PackToSubcode(packs);
    uint8_t m = 0, s = 0, f = 0;
    const bool read = device.ReadDiscInfo();
    if (read)
        device.GetLastLeadInStart(m, s, f);
    // A start of 97:27:00 gives 97 * 4500 + 27 * 75 = 438525 frames.
    const uint32_t frames = uint32_t(m) * 4500 + uint32_t(s) * 75 + f;
    // A lead-in start that was not read, or lies outside the lead-in area, would put the
    // packs somewhere else on the disc.
    if (!read || frames < kLeadInFloorFrames || frames >= kLeadInCeilingFrames) {
        ring_.Abort();
        return fail(QStringLiteral("ERROR: Unable to read disc information"));
    }
    // For 438525 frames this is 438525 - 150 - 450000 = -11625.
    const int32_t leadInLba = int32_t(frames) - 150 - 450000;
    ring_.SetLeadInStart(leadInLba);
    // The lead-in blocks up to the pregap: for -11625 this is 11475.
    int32_t left = -150 - leadInLba;
    while (left > 0) {
        // 11475 blocks go as 1147 chunks of 10 and a final chunk of 5. Each packet still holds 40
        // packs and advances the rotation by 40, even when fewer blocks of it are written.
        const int n = std::min<int32_t>(left, kLeadInPacketBlocks);
        const auto packet = subcode.NextLeadInPackets();
        if (!ring_.PutSubcode(packet.data(), n))
            return putFailed();
        left -= n;
    }
    return true;
}

// Streams each track through one staging buffer, one slot at a time. A read failure aborts the
// ring; a ring refusal ends with the put error.
bool RecordingJob::queueTracks() {
    std::vector<uint8_t> staging(kPacketBytes);
    for (RecordingTask* task : request_.tasks) {
        CDWCWaveReader& reader = *task->reader;
        try {
            for (uint32_t left = task->blocks; left > 0;) {
                const uint32_t n = std::min<uint32_t>(left, kBlocksPerSlot);
                reader.Read(staging.data(), n * kAudioBlockBytes);
                if (!ring_.PutAudio(staging.data(), int(n)))
                    return putFailed();
                left -= n;
            }
            // The part of a last block that does not fill it is read and dropped.
            const unsigned rest = reader.GetLength() - task->blocks * kAudioBlockBytes;
            if (rest > 0)
                reader.Read(staging.data(), rest);
        } catch (const CDWXWaveReader&) {
            // Nothing more will come: stop the drive where it is, with its cache written.
            ring_.Abort();
            return fail(QStringLiteral("ERROR: File read error"));
        }
        // Each finished track is stopped and rewound, so its reader can be read again from the
        // start. ending repeats this for every task, including those never reached.
        reader.Read(nullptr, CDWCWaveReader::kStopRead);
        reader.Rewind();
    }
    return true;
}

void RecordingJob::ending() {
    RecordingDevice& device = *request_.device;
    // Runs for any failure or cancel after the ring started.
    if (ringStarted_ && !succeeded_)
        ring_.Abort(); // a no-op for a ring that already stopped
    if (ringStarted_)
        stopTicks();
    device.SetCancelFlag(nullptr);
    if (locked_)
        device.UnlockVolume();
    for (RecordingTask* t : request_.tasks) {
        t->reader->Read(nullptr, CDWCWaveReader::kStopRead);
        t->reader->Rewind();
    }
    // Read-back follows only a real, successful, uncancelled write. A cancel during verification
    // clears success, and the outcome then reports Stopped.
    if (succeeded_ && request_.readBack && !request_.testWrite && !cancel_)
        succeeded_ = readBack() && !cancel_;
    if (request_.eject)
        device.Eject();
    JobEnd end;
    // A cancel outranks both success and failure.
    end.outcome = cancel_      ? JobOutcome::Stopped
                  : succeeded_ ? JobOutcome::Succeeded
                               : JobOutcome::Failed;
    const int tracks = static_cast<int>(request_.tasks.size());
    // All or nothing: a failed job reports every track as not done.
    end.done = succeeded_ ? tracks : 0;
    end.notDone = tracks - end.done;
    outcome_ = end.outcome;
    observer_.Finished(end);
}

// wait_for with a predicate returns true once ticksStop_ is set, which ends the loop; each timeout
// calls tick with tickMutex_ held. ticksStop_ is never reset, so the ticker can only be started
// once per job.
void RecordingJob::startTicks() {
    ticker_ = std::thread([this] {
        std::unique_lock lock(tickMutex_);
        while (!tickWake_.wait_for(lock, std::chrono::milliseconds(kRecordingTickMs),
                                   [this] { return ticksStop_; }))
            tick();
    });
}

// The flag is set under the mutex so the ticker cannot miss the wake-up between its check and its
// wait.
void RecordingJob::stopTicks() {
    {
        std::lock_guard lock(tickMutex_);
        ticksStop_ = true;
    }
    tickWake_.notify_all();
    if (ticker_.joinable())
        ticker_.join();
    // Called after the join, so this last report cannot overlap a ticker report.
    tick(); // the final word
}

// Once the view reports an end with text, that text replaces the phase text in the step line.
void RecordingJob::tick() {
    const WriteProgress p = ring_.GetProgress();
    const RecordingView v = view_.Tick(p, ring_.Failed(), ring_.CancelRequested());
    JobProgress progress;
    progress.percent = v.totalPercent;
    progress.partPercent = v.trackPercent;
    progress.part = p.phase;
    progress.bufferFill = ring_.FillLevel();
    progress.bufferRanEmpty = ring_.RanEmpty();
    observer_.Progress(progress);
    observer_.Step({v.ended && !v.endText.isEmpty() ? v.endText : v.phaseText, -1});
}

// Opens a reader on the recorder given for read-back and verifies every task against it. Progress
// goes per track to the observer, and cancel_ can cut the verification short.
bool RecordingJob::readBack() {
    observer_.ReadBackStarted();
    QString why;
    std::unique_ptr<CDR> reader = OpenReadBackReader(*request_.readBack, &why);
    if (!reader) {
        observer_.ReadBackEnded(false, why);
        return false;
    }
    const std::vector<TrackVerdict> verdicts = VerifyRecording(
        *reader, request_.tasks, [this](const TrackVerdict& v) { observer_.TrackVerified(v); },
        &cancel_);
    reader.reset(); // the drive is free before it ejects
    // No verdicts counts as failure, as does any track that was not verified.
    bool all = !verdicts.empty();
    for (const TrackVerdict& v : verdicts)
        all = all && v.verified;
    observer_.ReadBackEnded(all, {});
    return all;
}

} // namespace vx
