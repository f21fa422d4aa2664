/*
 * Runs the per-track job on two threads: a reader thread reads each track into its output, while
 * the job thread announces the tracks in order, waits for each one's result, finishes it and
 * records it. A track-at-once track is read into a temporary WAV, which is then handed to a lane
 * that normalises and encodes it. An on-the-fly track feeds its lane block by block, after a first
 * pass that scans for the peak when normalising. The reader ends a track through its events until
 * a lane has taken it on; after that, the lane's finish ends it. A file takes its final name only
 * once the job has shown its track.
 */
#include "rip/copy_thread.h"

#include <QFile>
#include <new>

#include "cd/msf.h"
#include "encode/dsp_blocks.h"
#include "encode/normalizer.h"
#include "encode/silence_filter.h"
#include "encode/wave_format.h"
#include "encode/wave_writer.h"
#include "naming/path_helpers.h"
#include "rip/job_status.h"

namespace vx {

TCopyThread::~TCopyThread() {
    RequestStop();
    Wait(); // before the members the thread uses go
}

// The reader starts before the loop, so reading runs ahead while this thread waits on each track
// in turn.
void TCopyThread::Execute() {
    beginJob();
    startReader([this] { readTracks(); });
    for (const auto& work : works_) {
        TrackWork& w = *work;
        announceTrack(w, true);
        const double before = jobDone_;
        uint32_t status = awaitTrack(w);
        // finishOutput runs only after a successful read; its second argument is true only for
        // track-at-once output.
        if (status == kStatusOk)
            status = finishOutput(w, !save_.onTheFly, true);
        endTrack(status, before, w);
        // A fatal status or a stop request leaves the remaining tracks unannounced.
        if (IsFatalStatus(status) || StopRequested())
            break;
    }
    endReading();
    finishJob();
}

void TCopyThread::readTracks() {
    for (const auto& work : works_) {
        // False stops the reader before it starts the next track; this is how the job limits how
        // far the reader runs ahead.
        if (!acquireTrackSlot())
            return;
        const uint32_t status = readTrack(*work);
        // Set whether or not the track succeeded, so whoever waits on it learns that the reader is
        // done with it.
        work->readerFinished.store(true);
        // The job ends after such a track: reading on would be wasted.
        if (IsFatalStatus(status) || aborted())
            return;
    }
}

// The first pass of on-the-fly normalising: the track's loudest sample.
uint32_t TCopyThread::scanPeak(TrackWork& w, uint32_t start, uint32_t end) {
    Output& out = w.out;
    const double length = end - start;
    // Each scanned sector counts for half in the job's progress; the copying pass that follows
    // counts the other half.
    const uint32_t scanned = readingPass(w, length, 50, [&](const CDRDATA& block, double sectors) {
        out.peak = std::max(out.peak, PeakLevel(block.buffer, block.dataBytes));
        readDone_ += sectors / 2;
        return out.peak != 32767; // full scale already: the rest cannot be louder
    });
    if (scanned != kStatusOk)
        return scanned;
    // A scan that stopped at full scale still credits the sectors it skipped: with 20000 sectors
    // and 5000 scanned, readDone_ gains 7500, and the track counts as fully scanned.
    if (out.peak == 32767) {
        readDone_ += (length - trackDone_) / 2;
        trackDone_ = length;
    }
    // Reading restarts at the track's start for the copying pass.
    if (uint32_t r = startReading(start, end))
        return r;
    // A silent track (peak 0) is not scaled.
    out.scale = out.peak != 0;
    out.gain = NormalizeGain(static_cast<int>(save_.normalizePercent), out.peak);
    return kStatusOk;
}

uint32_t TCopyThread::openTrackAtOnceWave(TrackWork& w) {
    Output& out = w.out;
    out.wavFile = std::make_unique<SafeFile>();
    // The WAV goes to the SafeFile's temporary path, not to the output path itself.
    if (!out.wavFile->Create(QFile::encodeName(w.track->outputPath + extension_).toStdString()))
        return withCause(kStatusFileCreationError, w);
    try {
        out.wave = std::make_unique<CWaveWriter>(out.wavFile->TempPath().c_str(), true);
        const tWAVEFORMATEX format = CdAudioFormat();
        out.wave->WriteHeader(&format);
    } catch (const XWaveWriter& e) {
        return StatusFromWaveWriter(e.code);
    } catch (const std::bad_alloc&) {
        return kStatusOutOfMemory;
    }
    return kStatusOk;
}

uint32_t TCopyThread::readTrack(TrackWork& w) {
    Output& out = w.out;
    const CTRACKINFO& t = *w.track;
    out.trackAtOnce = !save_.onTheFly;
    // Until a lane has taken the track on, the reader ends it.
    const auto fail = [&](uint32_t status) {
        abandonOutput(out);
        w.events.Complete(status);
        return status;
    };
    // Once it has, the lane ends it after what is queued.
    const auto failLane = [&](uint32_t status) {
        w.lane->Fail(status);
        w.lane->Close();
        return status;
    };
    if (uint32_t r = initFader(out))
        return fail(r);
    if (out.trackAtOnce) {
        w.events.Step({QString(), 0});
    }
    uint32_t start = 0, end = 0;
    if (!trackRange(t, start, end))
        return fail(kStatusInvalidParameters);
    const double length = end - start;
    // The test reading comes before the copying reading is started.
    if (uint32_t r = testReading(w, start, end))
        return fail(r);
    if (uint32_t r = startReading(start, end))
        return fail(r);
    if (!save_.soundCard)
        CreateFolderPath(t.outputPath);

    if (out.trackAtOnce) {
        if (uint32_t r = openTrackAtOnceWave(w)) {
            stopReading();
            return fail(r);
        }
    } else {
        if (save_.normalize)
            if (uint32_t r = scanPeak(w, start, end))
                return fail(r);
        // The lane is made before the encoder is queued, because the encoder's opening runs on it.
        // From here on, handed marks the lane as the one that ends the track.
        w.lane = makeLane(out, [this, &w](uint32_t status) { finishOnTheFly(w, status); });
        w.handed = true;
        if (!queueOpenEncoder(out, w)) {
            stopReading();
            return failLane(refusedStatus(out));
        }
    }

    // When normalising, reading takes half of the track's share of the job. On the fly, the peak
    // scan has already filled the first half of the track's bar, so the copy fills the second
    // half: 50 to 100.
    const double jobShare = save_.normalize ? 0.5 : 1.0;
    const bool secondPass = !out.trackAtOnce && save_.normalize;
    resetTrackClock(w);
    if (out.trackAtOnce && save_.normalize)
        w.events.Step({QStringLiteral("Finding maximum peak level..."), 0});

    uint32_t r =
        copyTrackAudio(w, out, length, jobShare, secondPass ? 50 : 100, secondPass ? 50 : 0);
    if (!r)
        r = compareTestAndCopy(w);
    if (!r)
        r = finishFader(out);
    if (!r) {
        showProgress(w, 100);
        if (save_.keepTrailing)
            r = writeSilence(out, save_.trailingSilence);
    }
    stopReading();
    // Track-at-once output is abandoned here. An on-the-fly failure reaches the lane after what it
    // already has queued.
    if (r)
        return out.trackAtOnce ? fail(r) : failLane(r);
    if (!out.trackAtOnce) {
        w.lane->Close(); // the lane closes the encoder after the last block
        return kStatusOk;
    }

    try {
        // The WAV is closed before it is handed to the lane, which normalises and encodes it.
        out.wave->Close();
    } catch (const XWaveWriter& e) {
        return fail(StatusFromWaveWriter(e.code));
    }
    out.wave.reset();
    // On failure, the lane's finish drops the temporary file before ending the track.
    w.lane = makeLane(out, [&w](uint32_t status) {
        if (status)
            w.out.wavFile.reset();
        w.events.Complete(status);
    });
    w.handed = true;
    w.lane->Push([this, &w] { return encodeTrack(w); });
    w.lane->Close();
    return kStatusOk;
}

void TCopyThread::finishOnTheFly(TrackWork& w, uint32_t status) {
    // The file takes its name only once the job shows the track.
    if (status == kStatusOk && !w.events.WaitUntilShown(abort_))
        status = kStatusCancelled;
    if (status == kStatusOk)
        status = closeEncoder(w.out, w.outputName);
    else
        abandonOutput(w.out);
    w.events.Complete(status);
}

uint32_t TCopyThread::encodeTrack(TrackWork& w) {
    // Abort is checked on both sides of normalising, since normalising itself cannot be stopped
    // partway.
    if (aborted())
        return kStatusCancelled;
    if (save_.normalize)
        if (uint32_t r = normalizeWaveFile(w))
            return r;
    if (aborted())
        return kStatusCancelled;
    return encodeWaveFile(w);
}

uint32_t TCopyThread::normalizeWaveFile(TrackWork& w) {
    Output& out = w.out;
    // A file half normalised is neither the copy nor the result: no stop half-way.
    const auto step = [&](bool stoppable) {
        w.events.Step({QStringLiteral("Normalizing..."), out.level, stoppable});
    };
    step(false);
    try {
        CNormalizer normalizer(out.wavFile->TempPath().c_str(),
                               static_cast<int>(save_.normalizePercent));
        normalizer.SetPeak(out.peak);
        normalizer.Normalize([&](int percent) {
            out.level = percent;
            step(false);
        });
    } catch (const XNormalizer& e) {
        // Stopping is allowed again before the temporary file is dropped and the error is mapped
        // to a status.
        step(true);
        out.wavFile.reset();
        return StatusFromNormalizer(e.code);
    }
    step(true);
    return kStatusOk;
}

uint32_t TCopyThread::encodeWaveFile(TrackWork& w) {
    const CTRACKINFO& t = *w.track;
    w.events.Step({QStringLiteral("Encoding..."), 0});
    w.events.AppendStatus(QString());
    w.events.StatusLine(QStringLiteral("Encoding %1...").arg(t.title), StatusStyle::Plain);
    EncodeRequest request = encodeRequest(t);
    // The encoder stops once this returns false, after an abort.
    request.progress = [this, &w](float percent, intptr_t) {
        w.events.Step({QStringLiteral("Encoding..."), static_cast<int>(percent)});
        return !aborted();
    };
    request.sourcePath = QFile::decodeName(w.out.wavFile->TempPath().c_str());
    // Leading and trailing silence are passed as zero bytes: whole silence blocks for the tenths
    // configured, or none when kept silence is off.
    const auto silenceBytes = [](bool on, uint32_t tenths) {
        return on ? uint32_t(SilenceBlockCount(int(tenths)) * kSilenceBlockBytes) : 0u;
    };
    request.leadingZeroBytes = silenceBytes(save_.keepLeading, save_.leadingSilence);
    request.trailingZeroBytes = silenceBytes(save_.keepTrailing, save_.trailingSilence);
    request.deleteSourceOnFailure = true;
    request.cancel = &abort_;
    // The file takes its name only once the job shows the track.
    request.mayFinish = [this, &w] { return w.events.WaitUntilShown(abort_); };
    return withCause(
        StatusFromWholeFileEncode(env_.encoders.EncodeWaveFile(request, &w.outputName)), w);
}

} // namespace vx
