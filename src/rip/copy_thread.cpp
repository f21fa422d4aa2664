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

void TCopyThread::Execute() {
    beginJob();
    for (CTRACKINFO& t : disc_.tracks) {
        if (!t.selected)
            continue;
        announceTrack(t, true);
        const double before = jobDone_;
        const uint32_t status = ExtractTrack(t);
        endTrack(status, before, t);
        if (IsFatalStatus(status) || StopRequested())
            break;
    }
    finishJob();
}

// The first pass of on-the-fly normalising: the track's loudest sample.
uint32_t TCopyThread::scanPeak(Output& out, uint32_t start, uint32_t end) {
    const double length = end - start;
    resetTrackClock();
    for (;;) {
        if (StopRequested()) {
            stopReading();
            return kStatusCancelled;
        }
        CDRDATA* block = nextBlock();
        if (!block || block->failed) {
            stopReading();
            return kStatusReadError;
        }
        out.peak = std::max(out.peak, PeakLevel(block->buffer, block->dataBytes));
        const double sectors = block->dataBytes / double(kSectorBytes);
        const bool last = block->last;
        env_.drive.ReleaseBlock(block);
        trackDone_ += sectors;
        jobDone_ += sectors / 2;
        if (out.peak == 32767) { // full scale already: the rest cannot be louder
            jobDone_ += (length - trackDone_) / 2;
            trackDone_ = length;
            break;
        }
        addProgress(sectors, length, 50, 0);
        if (last)
            break;
    }
    stopReading();
    if (uint32_t r = startReading(start, end))
        return r;
    out.scale = out.peak != 0;
    out.gain = NormalizeGain(static_cast<int>(save_.normalizePercent), out.peak);
    return kStatusOk;
}

uint32_t TCopyThread::normalizeWaveFile(Output& out) {
    env_.observer.SetFilterStatus(QStringLiteral("Normalizing..."));
    env_.observer.SetCancelEnabled(false);
    try {
        CNormalizer normalizer(out.wavFile->TempPath().c_str(),
                               static_cast<int>(save_.normalizePercent));
        normalizer.SetPeak(out.peak);
        normalizer.Normalize([&](int percent) {
            out.level = percent;
            env_.observer.SetFilterBar(percent);
        });
        env_.observer.SetFilterBar(out.level);
    } catch (const XNormalizer& e) {
        env_.observer.SetCancelEnabled(true);
        out.wavFile.reset();
        return StatusFromNormalizer(e.code);
    }
    env_.observer.SetCancelEnabled(true);
    return kStatusOk;
}

uint32_t TCopyThread::encodeWaveFile(const Output& out, const CTRACKINFO& t, QString& outputName) {
    env_.observer.SetFilterStatus(QStringLiteral("Encoding..."));
    env_.observer.AppendStatus(QString());
    env_.observer.ShowStatusLine(QStringLiteral("Encoding %1...").arg(t.title));
    CopyJobObserver& observer = env_.observer;
    EncodeRequest request = encodeRequest(t);
    request.progress = [this, &observer](float percent, intptr_t) {
        observer.SetFilterBar(static_cast<int>(percent));
        return !StopRequested();
    };
    request.sourcePath = QFile::decodeName(out.wavFile->TempPath().c_str());
    const auto silenceBytes = [](bool on, uint32_t tenths) {
        return on ? uint32_t(SilenceBlockCount(int(tenths)) * kSilenceBlockBytes) : 0u;
    };
    request.leadingZeroBytes = silenceBytes(save_.keepLeading, save_.leadingSilence);
    request.trailingZeroBytes = silenceBytes(save_.keepTrailing, save_.trailingSilence);
    request.deleteSourceOnFailure = true;
    request.cancel = stop_.get();
    return withCause(StatusFromWholeFileEncode(env_.encoders.EncodeWaveFile(request, &outputName)),
                     t);
}

uint32_t TCopyThread::ExtractTrack(CTRACKINFO& t) {
    Output out;
    out.trackAtOnce = !save_.onTheFly;
    if (uint32_t r = initFader(out))
        return r;
    trackSkips_ = trackSyncFailures_ = 0;
    if (out.trackAtOnce) {
        env_.observer.SetFilterBar(0);
        env_.observer.SetFilterStatus(QString());
    }
    uint32_t start = 0, end = 0;
    if (!trackRange(t, start, end))
        return kStatusInvalidParameters;
    const double length = end - start;
    if (uint32_t r = startReading(start, end))
        return r;
    if (!save_.soundCard)
        CreateFolderPath(t.outputPath);

    if (out.trackAtOnce) {
        out.wavFile = std::make_unique<SafeFile>();
        if (!out.wavFile->Create(QFile::encodeName(t.outputPath + extension_).toStdString())) {
            stopReading();
            return withCause(kStatusFileCreationError, t);
        }
        try {
            out.wave = std::make_unique<CWaveWriter>(out.wavFile->TempPath().c_str(), true);
            const tWAVEFORMATEX format = CdAudioFormat();
            out.wave->WriteHeader(&format);
        } catch (const XWaveWriter& e) {
            stopReading();
            abandonOutput(out);
            return StatusFromWaveWriter(e.code);
        } catch (const std::bad_alloc&) {
            stopReading();
            abandonOutput(out);
            return kStatusOutOfMemory;
        }
    } else {
        if (save_.normalize)
            if (uint32_t r = scanPeak(out, start, end))
                return r;
        if (uint32_t r = openEncoder(out, t)) {
            stopReading();
            return r;
        }
    }

    const double jobShare = save_.normalize ? 0.5 : 1.0;
    const bool secondPass = !out.trackAtOnce && save_.normalize;
    resetTrackClock();
    if (out.trackAtOnce && save_.normalize)
        env_.observer.SetFilterStatus(QStringLiteral("Finding maximum peak level..."));

    if (uint32_t r =
            copyTrackAudio(out, length, jobShare, secondPass ? 50 : 100, secondPass ? 50 : 0))
        return r;
    if (uint32_t r = finishFader(out))
        return failTrack(out, r);
    showProgress(100);
    if (save_.keepTrailing)
        if (uint32_t r = writeSilence(out, save_.trailingSilence))
            return failTrack(out, r);
    stopReading();

    QString outputName;
    if (out.trackAtOnce) {
        try {
            out.wave->Close();
        } catch (const XWaveWriter& e) {
            abandonOutput(out);
            return StatusFromWaveWriter(e.code);
        }
        out.wave.reset();
        if (StopRequested())
            return kStatusCancelled;
        if (save_.normalize)
            if (uint32_t r = normalizeWaveFile(out))
                return r;
        if (StopRequested())
            return kStatusCancelled;
        if (uint32_t r = encodeWaveFile(out, t, outputName))
            return r;
    } else if (uint32_t r = closeEncoder(out, outputName)) {
        return r;
    }
    return finishOutput(t, outputName, out.trackAtOnce, true);
}

} // namespace vx
