/*
 * Runs a rip job on a thread of its own: Start launches Run, which sets up that thread's message
 * queue and calls Execute, which uses the helpers here. The drive posts read blocks as
 * kBlockMessage; readingPass and copyTrackAudio take them through nextBlock. writeBlock then
 * either writes them to a wave writer or copies them from pool_ into a track's EncodeLane for the
 * workers to encode. The TrackWork records in works_ carry each track's events back to the job
 * thread, which replays them to the observer in awaitTrack. Track slots (tracksUnderWay_ under
 * slotMutex_) bound how many tracks are under way at once, and stop_ and abort_ end everything.
 */
#include "rip/copy_job_core.h"

#include <QFile>
#include <cstring>
#include <zlib.h>

#include "app/settings.h"
#include "cd/msf.h"
#include "encode/dsp_blocks.h"
#include "encode/silence_filter.h"
#include "encode/wave_writer.h"
#include "metadata/id3_tags.h"
#include "metadata/tag_writer_choice.h"
#include "metadata/wav_info_block.h"
#include "naming/command_template.h"
#include "naming/creation_failure.h"
#include "naming/path_helpers.h"
#include "naming/playlist.h"
#include "platform/thread_messages.h"
#include "rip/external_command.h"
#include "rip/job_status.h"
#include "rip/progress_text.h"

namespace vx {

using Clock = std::chrono::steady_clock;

// budget_ limits the bytes queued to the encoders, taken from the environment or a default for the
// read mode; the pool keeps at most that many idle buffer bytes.
CopyJobCore::CopyJobCore(std::unique_ptr<RipJob> job, CopyJobEnvironment env,
                         QString outputExtension)
    : job_(std::move(job)), disc_(job_->disc), save_(job_->save),
      verification_(job_->verify, job_->save), env_(env), extension_(std::move(outputExtension)),
      stop_(std::make_shared<std::atomic<bool>>(false)),
      budget_(env.queueBytes ? env.queueBytes : DefaultQueueBytes(job_->save.readMode)),
      pool_(budget_.Limit()) {
    // hardware_concurrency may return 0, hence at least 1. The default then allows at least 2
    // tracks: 8 cores allow 8 tracks at once, and 1 core allows 2.
    const uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
    tracksAtOnce_ = env.tracksAtOnce ? env.tracksAtOnce : std::max(2u, cores);
    if (save_.soundCard)
        tracksAtOnce_ = 1; // one track plays at a time
}

CopyJobCore::~CopyJobCore() {
    // Stops first so the threads leave their loops, then joins the job thread and, after it, the
    // reader.
    RequestStop();
    Wait();
    if (reader_.joinable())
        reader_.join();
}

void CopyJobCore::Start() {
    thread_ = std::thread([this] {
        // Each thread stays in niceGroup_ for its whole life.
        ThreadNiceGroup::Membership member(&niceGroup_);
        Run();
    });
}

void CopyJobCore::RequestStop() {
    // stop_ is shared with external commands, which hold it beyond the job; abort_ is what the
    // reader, the slot waits and the lanes watch.
    stop_->store(true);
    abort_.store(true);
}

void CopyJobCore::Wait() {
    if (thread_.joinable())
        thread_.join();
}

void CopyJobCore::Run() {
    VxEnsureMessageQueue(); // the block reader posts to this thread
    Execute();
}

double CopyJobCore::trackSectors(const CTRACKINFO& t) const {
    // The offsets count here even when they are switched off.
    return double(t.length) + save_.endOffset - save_.startOffset;
}

void CopyJobCore::beginJob() {
    // Every counter starts from zero for each job.
    succeeded_ = failed_ = selectedCount_ = ordinal_ = 0;
    skips_ = syncFailures_ = 0;
    totalSectors_ = jobDone_ = totalPercent_ = 0;
    // First pass: totalSectors_, the denominator of every job percentage, sums the selected
    // tracks' sectors.
    for (const CTRACKINFO& t : disc_.tracks) {
        if (!t.selected)
            continue;
        ++selectedCount_;
        totalSectors_ += trackSectors(t);
    }
    jobStart_ = Clock::now();
    lastSecond_ = -1;
    readDone_ = 0;
    works_.clear();
    for (CTRACKINFO& t : disc_.tracks) {
        if (!t.selected)
            continue;
        works_.push_back(std::make_unique<TrackWork>());
        // Points into disc_.tracks, so the track list must not change while works_ holds these
        // records.
        works_.back()->track = &t;
    }
    env_.observer.StatusLine(QStringLiteral("Initializing..."), StatusStyle::Plain);
    // The tray stays locked until finishJob unlocks it.
    env_.drive.LockTray();
}

void CopyJobCore::announceTrack(TrackWork& w, bool withFileName) {
    const CTRACKINFO& t = *w.track;
    ++ordinal_;
    NewTrackInfo info;
    info.caption = TrackCaption(ordinal_, selectedCount_, t.trackNumber);
    if (withFileName)
        info.fileName =
            save_.soundCard ? QStringLiteral("Play via Soundcard") : t.outputPath + extension_;
    info.statusLine = QStringLiteral("Extracting %1...").arg(t.title);
    // Kept so showCommandMail can repeat this line after command failures interrupt the track's
    // line.
    trackLine_ = info.statusLine;
    env_.observer.NewTrack(info);
    w.shown = true;
    w.events.MarkShown();
}

// Every 50 ms the track's queued events go to the observer and any command failures are shown,
// until the events say the track ended; the status then comes from those events.
uint32_t CopyJobCore::awaitTrack(TrackWork& w) {
    for (;;) {
        const bool ended = w.events.ReplayTo(env_.observer, std::chrono::milliseconds(50));
        showCommandMail(true);
        if (ended)
            return w.events.Status();
    }
}

void CopyJobCore::noteDamage(TrackWork& w, const CDRDATA& block) {
    if (block.damaged.empty())
        return;
    // Each sector is kept once, however many blocks report it, and the list stays sorted for the
    // positions text.
    for (uint32_t sector : block.damaged)
        if (std::find(w.damaged.begin(), w.damaged.end(), sector) == w.damaged.end())
            w.damaged.push_back(sector);
    std::sort(w.damaged.begin(), w.damaged.end());
    w.events.Step({SuspiciousPositionsText(w.damaged, w.track->start), -1});
}

void CopyJobCore::endTrack(uint32_t status, double doneBefore, TrackWork& w) {
    // The file is in place with the best copy of sectors given up on: not a success.
    if (status == kStatusOk && !w.damaged.empty())
        status = kStatusDamaged;
    // Damage positions come before any other detail, joined by "; ".
    if (!w.damaged.empty()) {
        const QString where = SuspiciousPositionsText(w.damaged, w.track->start);
        w.detail = w.detail.isEmpty() ? where : where + QStringLiteral("; ") + w.detail;
    }
    if (status == kStatusOk)
        ++succeeded_;
    else
        ++failed_;
    skips_ += w.skips;
    syncFailures_ += w.syncFailures;
    QString text = TrackResultText(status, w.skips, w.syncFailures);
    if (!w.detail.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(": ")) + w.detail;
    env_.observer.AppendStatus(text);
    TrackResultInfo result;
    result.trackNumber = w.track->trackNumber;
    result.status = status;
    result.text = text;
    // A file name is reported only for a kept file, that is, an ok or damaged track.
    result.fileName = status == kStatusOk || status == kStatusDamaged ? w.outputName : QString();
    result.suspicious = SuspiciousRanges(w.damaged, w.track->start);
    result.isrc = w.track->song.isrc;
    result.skips = w.skips;
    result.syncFailures = w.syncFailures;
    result.readOffset = save_.readOffset;
    result.copied = w.copied;
    result.tested = w.tested;
    result.copyCrc = w.copyCrc;
    result.testCrc = w.testCrc;
    env_.observer.TrackDone(result);
    // The peak is passed as a percentage of full scale: a peak of 16384 gives about 50.
    verification_.TrackEnded(result, w.arSums, w.peak * 100.0 / 32767);
    // After the result, which is appended to the last line shown.
    showCommandMail(false);
    // Progress jumps to the end of this track: 2000 sectors done before plus a 1000-sector track
    // make 3000, which is 30% of a 10000-sector job.
    jobDone_ = doneBefore + trackSectors(*w.track);
    totalPercent_ = totalSectors_ > 0 ? jobDone_ * 100 / totalSectors_ : 100;
    env_.observer.Progress({totalPercent_, 100});
    // The track's lane has ended with its events; its output's resources go now, unless
    // the reader still holds them (then they go with the job).
    if (w.readerFinished.load()) {
        w.lane.reset();
        w.out = Output{};
    }
    {
        std::lock_guard lock(slotMutex_);
        // Never goes below zero, even for a track that ends without having taken a slot.
        if (tracksUnderWay_ > 0)
            --tracksUnderWay_;
    }
    // Wakes a reader waiting in acquireTrackSlot.
    slotFreed_.notify_all();
}

void CopyJobCore::startReader(std::function<void()> body) {
    reader_ = std::thread([this, body = std::move(body)] {
        ThreadNiceGroup::Membership member(&niceGroup_);
        VxEnsureMessageQueue(); // the block reader posts to this thread
        body();
        // After the body, every track the reader never handed on is completed as cancelled, so
        // awaitTrack on it returns.
        endUnreadTracks();
    });
}

void CopyJobCore::endReading() {
    // Makes acquireTrackSlot return false and stops the lanes, so the reader can be joined; the
    // notify wakes it at once.
    abort_.store(true);
    slotFreed_.notify_all();
    if (reader_.joinable())
        reader_.join();
    // Lanes are closed and joined only after the reader that feeds them is gone; only then can the
    // TrackWork records they point to be cleared.
    if (jobLane_) {
        jobLane_->Close();
        jobLane_->Join();
    }
    for (const auto& w : works_) {
        if (w->lane) {
            w->lane->Close();
            w->lane->Join();
        }
    }
    works_.clear();
    jobLane_.reset();
}

bool CopyJobCore::acquireTrackSlot() {
    std::unique_lock lock(slotMutex_);
    // The job thread frees slots; an abort is noticed within this time.
    while (tracksUnderWay_ >= tracksAtOnce_ && !aborted())
        slotFreed_.wait_for(lock, std::chrono::milliseconds(20));
    // An abort wins over a slot that has just been freed.
    if (aborted())
        return false;
    ++tracksUnderWay_;
    return true;
}

void CopyJobCore::endUnreadTracks() {
    for (const auto& w : works_)
        if (!w->handed)
            w->events.Complete(kStatusCancelled);
}

std::unique_ptr<EncodeLane> CopyJobCore::makeLane(Output& out, EncodeLane::Finish finish) {
    // Every lane shares the workers, the byte budget and the abort flag with the others.
    auto lane = std::make_unique<EncodeLane>(workers_, budget_, abort_, kStatusCancelled,
                                             std::move(finish));
    // out.lane is a plain pointer; the caller owns the returned lane and must keep it alive while
    // out is in use.
    out.lane = lane.get();
    return lane;
}

void CopyJobCore::finishJob() {
    // Failures posted since the last track are shown before the final lines.
    showCommandMail(false);
    env_.observer.Progress({100, 100});
    env_.observer.Step({QString(), -1});
    // Verification runs only for a job that was not stopped, and it can itself be stopped through
    // stop_.
    if (!StopRequested())
        verification_.Finish(env_.observer, *stop_);
    // A stopped job did not do what was asked, whatever its finished tracks say.
    JobEnd end;
    end.outcome = StopRequested() ? JobOutcome::Stopped
                  : failed_ > 0   ? JobOutcome::Failed
                                  : JobOutcome::Succeeded;
    end.line = StopRequested() ? JobCancelledLine(succeeded_, skips_, syncFailures_)
                               : JobDoneLine(succeeded_, failed_, skips_, syncFailures_);
    end.done = static_cast<int>(succeeded_);
    end.failed = static_cast<int>(failed_);
    // Tracks neither done nor failed, never negative: 10 selected, 6 done and 1 failed leave 3.
    end.notDone = std::max(0, static_cast<int>(selectedCount_) - end.done - end.failed);
    outcome_ = end.outcome;
    env_.observer.Finished(end);
    env_.drive.UnlockTray();
    if (env_.sound && env_.settings.Read(codes::PlaySound))
        env_.sound->Play(env_.settings.Read(codes::SoundFile));
    // Ejects only after a job that had no failure and was not stopped, and only when the setting
    // asks for it.
    if (env_.settings.Read(codes::EjectWhenDone) && failed_ == 0 && !StopRequested())
        env_.drive.Eject();
    // Cleared last, after the observer has the end and the tray has been handled.
    if (save_.busyFlag)
        save_.busyFlag->store(false);
}

bool CopyJobCore::trackRange(const CTRACKINFO& t, uint32_t& start, uint32_t& end) const {
    // Worked out in 64 bits, so negative offsets and sums past 32 bits are correct before
    // clamping.
    int64_t s = t.start, e = int64_t(t.start) + t.length;
    if (save_.offsetsOn) {
        s += save_.startOffset;
        e += save_.endOffset;
    }
    // Offsets that swallow the whole track leave nothing to read.
    if (e <= s)
        return false;
    // Example: start 0, length 1000 and offsets of -30 and -30 give s = -30, clamped to 0, and e =
    // 970, a range of 970 sectors.
    start = static_cast<uint32_t>(std::max<int64_t>(s, 0)); // nothing precedes sector 0
    end = static_cast<uint32_t>(std::max<int64_t>(e, 1));
    return end > start;
}

uint32_t CopyJobCore::startReading(uint32_t start, uint32_t end) {
    // The policy is set before the buffers and the read begin; a non-zero return is the failure
    // status.
    env_.drive.SetDamagePolicy(save_.damage);
    if (!env_.drive.StartBuffers(kRingBytes, save_.sectorsPerRead, save_.readMode))
        return kStatusOutOfMemory;
    if (!env_.drive.StartReading(start, end - start, kBlockMessage, save_.readOffset)) {
        // A read that would not start is stopped again before the error is returned.
        env_.drive.StopReading();
        return kStatusReadError;
    }
    return kStatusOk;
}

uint32_t CopyJobCore::testReading(TrackWork& w, uint32_t start, uint32_t end) {
    // Without test-and-copy there is no test pass, and compareTestAndCopy passes every track.
    if (!save_.testAndCopy)
        return kStatusOk;
    if (uint32_t r = startReading(start, end))
        return r;
    // Its progress is the track's; the job's counts only the copy.
    uLong crc = crc32(0L, Z_NULL, 0);
    const uint32_t r = readingPass(w, end - start, 100, [&](const CDRDATA& block, double) {
        // The test pass takes a CRC of the data exactly as read; copyTrackAudio takes its CRC the
        // same way, before any change to the data, so the two can be compared.
        crc = crc32(crc, block.buffer, block.dataBytes);
        return true;
    });
    if (r != kStatusOk)
        return r;
    w.testCrc = uint32_t(crc);
    w.tested = true;
    return kStatusOk;
}

uint32_t
CopyJobCore::readingPass(TrackWork& w, double length, double trackPercent,
                         const std::function<bool(const CDRDATA& block, double sectors)>& look) {
    // Each pass restarts the track's clock and counters.
    resetTrackClock(w);
    for (;;) {
        if (aborted()) {
            stopReading();
            return kStatusCancelled;
        }
        CDRDATA* block = nextBlock();
        if (block)
            noteDamage(w, *block);
        // A null block means the message loop ended. A failed block also ends the pass, as a
        // disagreement between reads when the block says it is unstable.
        if (!block || block->failed) {
            const bool unstable = block && block->unstable;
            stopReading();
            return unstable ? kStatusReadsDisagree : kStatusReadError;
        }
        const double sectors = block->dataBytes / double(kSectorBytes);
        const bool goOn = look(*block, sectors);
        const bool last = block->last;
        // The block goes back to the drive before the look's answer is acted on.
        env_.drive.ReleaseBlock(block);
        trackDone_ += sectors;
        // A look that returns false ends the pass as a success, without counting its last block
        // into progress.
        if (!goOn)
            break;
        addProgress(w, sectors, length, trackPercent, 0);
        if (last)
            break;
    }
    stopReading();
    return kStatusOk;
}

uint32_t CopyJobCore::compareTestAndCopy(const TrackWork& w) const {
    if (!save_.testAndCopy)
        return kStatusOk;
    // Both passes must have finished and given the same CRC; if either is missing, the track
    // counts as a mismatch.
    return w.tested && w.copied && w.testCrc == w.copyCrc ? kStatusOk : kStatusTestCopyMismatch;
}

CDRDATA* CopyJobCore::nextBlock() {
    for (;;) {
        VxMessage m{};
        // Zero from VxGetMessage ends the wait with no block; messages other than kBlockMessage
        // are skipped.
        if (VxGetMessage(&m) == 0)
            return nullptr;
        if (m.message == kBlockMessage)
            return reinterpret_cast<CDRDATA*>(m.wParam);
    }
}

void CopyJobCore::stopReading() {
    env_.drive.StopReading();
}

uint32_t CopyJobCore::initFader(Output& out) {
    if (!save_.fadeIn && !save_.fadeOut)
        return kStatusOk;
    out.fader = std::make_unique<Fader>();
    // Fade lengths come in tenths of a second and are turned into frames.
    if (!out.fader->Init(FadeFramesFromTenths(save_.fadeIn), FadeFramesFromTenths(save_.fadeOut)))
        return kStatusOutOfMemory;
    return kStatusOk;
}

EncodeRequest CopyJobCore::encodeRequest(const CTRACKINFO& t) const {
    const EncoderHost& host = env_.encoders;
    const uint32_t index = save_.encoderIndex;
    // The tags the encoder writes itself depend on which init functions the chosen encoder offers.
    EncodeRequest request = MakeEncodeRequest(
        index, t.outputPath, 0, static_cast<int>(save_.subformatIndex),
        static_cast<int>(save_.fileFormatIndex),
        ChooseEncoderTags(TagFlags{save_.id3v1, save_.id3v2}, host.HasInitCompress2(index),
                          host.HasInitCompress3(index), t.song));
    request.stripSilence = save_.stripSilence;
    return request;
}

uint32_t CopyJobCore::withCause(uint32_t status, TrackWork& w) {
    // Only file-creation failures get a description of why the path could not be created.
    if (status == kStatusFileCreationError || status == kStatusEncoderFileCreationError)
        w.detail = DescribeCreationFailure(w.track->outputPath + extension_);
    return status;
}

bool CopyJobCore::queueOpenEncoder(Output& out, TrackWork& w) {
    // Queued on the lane, so the encoder is opened before any block pushed after it; out and w are
    // captured by reference and must outlive the lane's work.
    return out.lane->Push([this, &out, &w]() -> uint32_t {
        if (const int r = env_.encoders.OpenEncoder(encodeRequest(*w.track), &out.encoder); r != 0)
            return withCause(StatusFromEncoderOpen(r), w);
        out.encoderOpen = true;
        return kStatusOk;
    });
}

uint32_t CopyJobCore::sink(Output& out, const uint8_t* data, size_t bytes, bool filter) {
    // Track-at-once writes straight to the wave writer on this thread, and the writer's exceptions
    // become statuses.
    if (out.trackAtOnce) {
        try {
            out.wave->WriteData(data, static_cast<unsigned>(bytes));
        } catch (const XWaveWriter& e) {
            return StatusFromWaveWriter(e.code);
        }
        return kStatusOk;
    }
    // The block reader wants its block back: the lane gets a copy.
    std::vector<uint8_t> piece = pool_.Copy(data, bytes);
    // The gain is applied to the copy only, with bytes / 2 samples of 16 bits.
    if (out.scale)
        ScaleBlock(piece.data(), bytes / 2, out.gain);
    // Silence from writeSilence passes filter as false, so it is never stripped.
    const bool strip = save_.stripSilence && filter;
    const bool queued = out.lane->Push(
        [this, &out, strip, piece = std::move(piece)]() mutable {
            const int r = env_.encoders.CompressBlock(save_.encoderIndex, piece.data(),
                                                      static_cast<uint32_t>(piece.size()),
                                                      out.encoder, strip);
            // The buffer returns to the pool on the worker's thread once the encoder has had it.
            pool_.Give(std::move(piece));
            return StatusFromEncoderWrite(r);
        },
        bytes);
    // A refused push means the lane has ended: its own status is returned, or cancelled if it has
    // none.
    return queued ? kStatusOk : refusedStatus(out);
}

uint32_t CopyJobCore::refusedStatus(const Output& out) const {
    // A lane that takes nothing more has ended with its own status, or the job is ending.
    const uint32_t status = out.lane ? out.lane->Status() : 0;
    return status ? status : kStatusCancelled;
}

uint32_t CopyJobCore::writeBlock(TrackWork& w, Output& out, uint8_t* data, size_t bytes) {
    if (out.trackAtOnce && save_.normalize) {
        const int16_t p = PeakLevel(data, bytes);
        // The level is a running average of block peaks: a level of 1000 followed by a peak of
        // 3000 gives 2000.
        out.level = (out.level + p) / 2;
        if (++out.blocksSeen % 100 != 0)
            w.events.Step(
                {QStringLiteral("Finding maximum peak level..."), out.level * 100 / 32767});
        out.peak = std::max(out.peak, p);
    }
    // Channels are swapped before bytes, and both happen before fading.
    if (save_.swapChannels)
        SwapChannels(data, bytes);
    if (save_.swapByteOrder)
        SwapBytes(data, bytes);
    if (!out.fader)
        return sink(out, data, bytes);
    out.fader->Feed(data, bytes);
    const uint8_t* piece = nullptr;
    size_t n = 0;
    // One block fed to the fader may come out as several pieces or none; the first piece that
    // fails ends the write.
    while (out.fader->Next(piece, n))
        if (uint32_t r = sink(out, piece, n))
            return r;
    return kStatusOk;
}

uint32_t CopyJobCore::writeSilence(Output& out, uint32_t tenths) {
    if (out.trackAtOnce)
        return kStatusOk; // the encode inserts it (encodeRequest), past the silence filter
    for (int i = 0; i < SilenceBlockCount(int(tenths)); ++i)
        if (uint32_t r = sink(out, SilenceBlock(), kSilenceBlockBytes, false))
            return r;
    return kStatusOk;
}

uint32_t CopyJobCore::copyTrackAudio(TrackWork& w, Output& out, double length, double jobShare,
                                     double trackScale, double trackBase) {
    // The CRC covers each block as read, before the channel copy, the swaps and the fades.
    uLong crc = crc32(0L, Z_NULL, 0);
    // Each reading starts the sums afresh (track-at-once may read a track twice).
    w.ar = verification_.ChecksumFor(*w.track);
    w.arSums.reset();
    if (save_.keepLeading)
        if (uint32_t r = writeSilence(out, save_.leadingSilence)) {
            stopReading();
            return r;
        }
    for (;;) {
        if (aborted()) {
            stopReading();
            return kStatusCancelled;
        }
        CDRDATA* block = nextBlock();
        if (block) {
            w.skips += block->skips;
            w.syncFailures += block->syncFailures;
            noteDamage(w, *block);
        }
        if (!block || block->failed) {
            const bool unstable = block && block->unstable;
            stopReading();
            return unstable ? kStatusReadsDisagree : kStatusReadError;
        }
        crc = crc32(crc, block->buffer, block->dataBytes);
        if (w.ar)
            w.ar->Add({block->buffer, block->dataBytes});
        w.peak = std::max<int>(w.peak, PeakLevel(block->buffer, block->dataBytes));
        // The channel word decides whether one channel is copied over the other before writing.
        if (save_.channelWord & kChannelCopyOnly)
            CopyChannel(block->buffer, block->dataBytes / 2, save_.channelWord & kChannelRight);
        const uint32_t r = writeBlock(w, out, block->buffer, block->dataBytes);
        const double sectors = block->dataBytes / double(kSectorBytes);
        const bool last = block->last;
        // Released before the write status is checked, so the drive gets the block back on failure
        // too.
        env_.drive.ReleaseBlock(block);
        if (r) {
            stopReading();
            return r;
        }
        trackDone_ += sectors;
        // readDone_ counts only jobShare of each sector: a share of 0.5 makes a 1000-sector
        // reading add 500 to the job's progress.
        readDone_ += sectors * jobShare;
        addProgress(w, sectors, length, trackScale, trackBase);
        if (last) {
            w.copyCrc = uint32_t(crc);
            w.copied = true;
            // w.arSums is set only when w.ar reports Complete.
            if (w.ar && w.ar->Complete())
                w.arSums = w.ar->Result();
            return kStatusOk;
        }
    }
}

uint32_t CopyJobCore::finishFader(Output& out) {
    if (!out.fader)
        return kStatusOk;
    // Finish lets the fader give out what it still holds, which goes out like any other piece.
    out.fader->Finish();
    const uint8_t* piece = nullptr;
    size_t n = 0;
    while (out.fader->Next(piece, n))
        if (uint32_t r = sink(out, piece, n))
            return r;
    return kStatusOk;
}

void CopyJobCore::abandonOutput(Output& out) {
    if (out.wave) {
        // Deletes the partial wave file and closes the encoder without keeping its output.
        out.wave->Delete();
        out.wave.reset();
    }
    if (out.encoderOpen) {
        env_.encoders.CloseEncoder(save_.encoderIndex, false, nullptr, out.encoder);
        out.encoderOpen = false;
    }
}

uint32_t CopyJobCore::closeEncoder(Output& out, QString& outputName) {
    if (!out.encoderOpen)
        return kStatusOk;
    // Marked closed first, so the encoder is not closed twice even when closing fails.
    out.encoderOpen = false;
    const int r = env_.encoders.CloseEncoder(save_.encoderIndex, true, &outputName, out.encoder);
    // A file that could not be finished (its last bytes not written) is no success.
    return StatusFromEncoderWrite(r);
}

uint32_t CopyJobCore::cancelFinishedOutput(const QString& outputName) {
    if (!outputName.isEmpty())
        QFile::remove(outputName);
    return kStatusCancelled;
}

uint32_t CopyJobCore::finishOutput(TrackWork& w, bool showSteps, bool playlistLine) {
    const CTRACKINFO& t = *w.track;
    const QString& outputName = w.outputName;
    // A stop at any of these steps removes the finished file and cancels the track.
    if (StopRequested())
        return cancelFinishedOutput(outputName);
    if (uint32_t r = tagOutput(t, outputName, showSteps))
        return r;
    if (StopRequested())
        return cancelFinishedOutput(outputName);
    const uint32_t r = runCommand(t, outputName);
    // A command that was stopped also removes the file.
    if (r == kStatusCancelled || StopRequested())
        return cancelFinishedOutput(outputName);
    if (r)
        return r;
    if (playlistLine)
        appendPlaylist(w);
    return kStatusOk;
}

uint32_t CopyJobCore::tagOutput(const CTRACKINFO& t, const QString& outputName, bool showSteps) {
    if (outputName.isEmpty())
        return kStatusOk;
    if (save_.runCommand && save_.deleteOutput)
        return kStatusOk; // the output goes away anyway
    switch (ChooseRipTagWriter(TagFlags{save_.id3v1, save_.id3v2}, outputName)) {
    case FileTagWriter::Id3v1Tag:
        return WriteId3v1Tag(outputName, t.song) ? kStatusOk : kStatusTagFailed;
    case FileTagWriter::WavInfoBlock:
        if (showSteps) {
            env_.observer.Step({QStringLiteral("Tagging..."), -1});
            // The empty append ends the previous line before the tagging line is shown.
            env_.observer.AppendStatus(QString());
            env_.observer.StatusLine(QStringLiteral("Tagging %1...").arg(t.title),
                                     StatusStyle::Plain);
        }
        return WriteWavInfoBlock(outputName, t.song) ? kStatusOk : kStatusTagFailed;
    default:
        return kStatusOk;
    }
}

uint32_t CopyJobCore::runCommand(const CTRACKINFO& t, const QString& outputName) {
    if (!save_.runCommand || outputName.isEmpty())
        return kStatusOk;
    const QStringList args =
        ExpandCommandTemplate(save_.command, outputName, StripFileExtension(outputName));
    env_.observer.StatusLine(
        QStringLiteral("Launching external command: (%1)").arg(args.join(QLatin1Char(' '))),
        StatusStyle::Plain);
    ExternalCommandJob command;
    command.commandTemplate = save_.command;
    command.outputPath = outputName;
    command.waitForCompletion = save_.waitForCommand;
    command.deleteOutput = save_.deleteOutput;
    // The command shares stop_, which lives on with the command after the job is gone.
    command.stopRequested = stop_;
    if (save_.id3v2) {
        // The song is copied into the callback, which runs in the command rather than on this
        // thread.
        const CSongInfo song = t.song;
        command.tagMp3Product = [song](const QString& product) {
            return WriteId3Tags(product, song);
        };
    }
    if (!save_.waitForCommand) {
        // A command that is not waited for posts its failure to the mailbox later, where
        // showCommandMail or WaitForCommands picks it up.
        command.mailbox = commandMail_;
        StartExternalCommand(std::move(command));
        return StopRequested() ? kStatusCancelled : kStatusOk;
    }
    std::shared_future<CommandResult> done = StartExternalCommand(std::move(command));
    env_.observer.StatusLine(QStringLiteral("Waiting for the external command to complete..."),
                             StatusStyle::Plain);
    // Blocks this thread until the command ends.
    const CommandResult& result = done.get();
    if (StopRequested() || result.outcome == CommandResult::Outcome::Stopped)
        return kStatusCancelled;
    if (result.Succeeded())
        return kStatusOk;
    // The user asked for the command's work: without it the track is not done, and as a
    // command that fails once is likely to fail for every track, the job stops. The file
    // stays. The track's result is appended to this line.
    env_.observer.StatusLine(result.message + QStringLiteral(": "), StatusStyle::Plain);
    return result.outcome == CommandResult::Outcome::NotTagged ? kStatusTagFailed
                                                               : kStatusCommandFailed;
}

void CopyJobCore::showCommandMail(bool midTrack) {
    // Cheap check first; the mailbox's lock is taken only when failures are waiting.
    if (!commandMail_->HasMail())
        return;
    const std::vector<QString> failures = commandMail_->Take();
    for (const QString& failure : failures)
        env_.observer.StatusLine(failure, StatusStyle::Plain);
    commandFailures_ += static_cast<uint32_t>(failures.size());
    // Mid-track, the track's status line is shown again below the failures.
    if (midTrack && !failures.empty())
        env_.observer.StatusLine(trackLine_, StatusStyle::Plain);
}

void CopyJobCore::WaitForCommands(const std::function<void(const QString&)>& report) {
    for (;;) {
        const std::vector<QString> failures = commandMail_->WaitForMail();
        // Empty only when no command is running and no failure is waiting, which ends the loop.
        if (failures.empty())
            return;
        for (const QString& failure : failures)
            report ? report(failure) : env_.observer.StatusLine(failure, StatusStyle::Plain);
        commandFailures_ += static_cast<uint32_t>(failures.size());
    }
}

void CopyJobCore::appendPlaylist(TrackWork& w) {
    QString error;
    if (save_.playlist && !w.outputName.isEmpty() &&
        !AppendPlaylistLine(save_.playlistPath, w.outputName, &error))
        w.detail = QStringLiteral("the playlist was not updated (%1)").arg(error);
}

void CopyJobCore::resetTrackClock(TrackWork& w) {
    trackStart_ = Clock::now();
    trackDone_ = 0;
    sinceUpdate_ = 0;
    // Shows zero times at the start of each reading.
    w.events.ShowTimes(timesNow(0));
}

void CopyJobCore::addProgress(TrackWork& w, double sectors, double trackLength, double trackScale,
                              double trackBase) {
    sinceUpdate_ += sectors;
    // Progress is reported only after more than 10 sectors: with 8-sector blocks, that is every
    // second block.
    if (sinceUpdate_ <= 10)
        return;
    sinceUpdate_ = 0;
    // Example: a length of 1000 with 500 done, a scale of 50 and a base of 50 gives 75%.
    const double trackPercent =
        trackLength > 0 ? trackDone_ * trackScale / trackLength + trackBase : 100;
    const double totalPercent = totalSectors_ > 0 ? readDone_ * 100 / totalSectors_ : 100;
    w.events.Progress({std::min(totalPercent, 100.0), std::min(trackPercent, 100.0)});

    const int64_t second =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - jobStart_).count();
    // Times are updated at most once per elapsed second of the job.
    if (second == lastSecond_)
        return;
    lastSecond_ = second;
    w.events.ShowTimes(timesNow(trackLength));
}

TimesInfo CopyJobCore::timesNow(double trackLength) const {
    const auto now = Clock::now();
    const auto ms = [&](Clock::time_point from) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - from).count();
    };
    TimesInfo times;
    // Elapsed times are whole seconds; speeds and remaining times come from the sectors done and
    // the milliseconds elapsed.
    times.trackElapsed = static_cast<uint32_t>(ms(trackStart_) / 1000);
    times.trackSpeed = ReadSpeed(trackDone_, ms(trackStart_));
    times.trackRemaining = RemainingSeconds(trackLength, trackDone_, times.trackSpeed);
    times.totalElapsed = static_cast<uint32_t>(ms(jobStart_) / 1000);
    times.totalSpeed = ReadSpeed(readDone_, ms(jobStart_));
    times.totalRemaining = RemainingSeconds(totalSectors_, readDone_, times.totalSpeed);
    return times;
}

void CopyJobCore::showProgress(TrackWork& w, double trackPercent) {
    const double totalPercent = totalSectors_ > 0 ? readDone_ * 100 / totalSectors_ : 100;
    // Unlike addProgress, this takes the track percentage as given and does not cap it.
    w.events.Progress({std::min(totalPercent, 100.0), trackPercent});
}

} // namespace vx
