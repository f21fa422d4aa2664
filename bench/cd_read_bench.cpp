// Reading a full 74-minute disc image: the block reader in read modes 0 (Normal) and 3
// (Error Recovery, paranoia without never-skip) against cd-paranoia -Z and cd-paranoia on
// the same image. The image is written to a temporary folder at start and removed at exit.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cd/cdr.h"
#include "platform/folders.h"
#include "platform/thread_messages.h"

namespace {

// 74 minutes at 75 sectors per second gives 74 × 60 × 75 = 333000 sectors of 2352 bytes each.
constexpr uint32_t kSectors = 74 * 60 * 75; // 333000
constexpr uint32_t kTracks = 10;
// 333000 / 10 = 33300 sectors per track, with no remainder, so the ten tracks cover the whole
// image.
constexpr uint32_t kTrackSectors = kSectors / kTracks;

// Holds the generated image. The QTemporaryDir deletes its folder when the static Disc is
// destroyed at exit. ok turns true only after every sector is written and both files close, and
// each benchmark checks it before reading.
struct Disc {
    QTemporaryDir folder;
    QString cue;
    bool ok = false;
};

// Ten tracks of noise-like audio (no two sectors alike), written sector by sector.
Disc& disc() {
    // The static is built once, on the first call. Each benchmark calls disc() before its timed
    // loop, so writing the roughly 783 MB image is never part of a measurement.
    static Disc d = [] {
        Disc made;
        made.cue = made.folder.path() + "/long.cue";
        FILE* bin = std::fopen((made.folder.path() + "/long.bin").toLocal8Bit().constData(), "wb");
        FILE* cue = std::fopen(made.cue.toLocal8Bit().constData(), "wb");
        // If either file cannot be opened, the image is returned with ok still false.
        if (!bin || !cue)
            return made;
        std::fprintf(cue, "FILE \"long.bin\" BINARY\n");
        for (uint32_t t = 0; t < kTracks; ++t) {
            const uint32_t f = t * kTrackSectors;
            // The frame offset becomes MM:SS:FF, with 4500 frames per minute. Track 4 has f = 3 ×
            // 33300 = 99900, which gives 99900/4500 = 22, 99900/75 % 60 = 12 and 99900 % 75 = 0,
            // so the line reads 22:12:00.
            std::fprintf(cue, "  TRACK %02u AUDIO\n    INDEX 01 %02u:%02u:%02u\n", t + 1, f / 4500,
                         f / 75 % 60, f % 75);
        }
        // 1176 16-bit samples make 2352 bytes, one audio sector.
        std::vector<int16_t> sector(1176);
        uint32_t state = 12345;
        bool written = true;
        for (uint32_t s = 0; s < kSectors && written; ++s) {
            for (size_t i = 0; i < sector.size(); ++i) {
                // A 32-bit linear congruential step that wraps modulo 2^32. The fixed start value
                // makes every run write the same image.
                state = state * 1664525u + 1013904223u;
                // (state >> 16) / 4 lies in 0..16383 and (i % 588) × 8 adds at most 4696, so each
                // sample stays at or below 21079 and fits in int16.
                sector[i] = int16_t((state >> 16) / 4 + (i % 588) * 8);
            }
            // A short write ends the loop and leaves ok false.
            written = std::fwrite(sector.data(), 2, sector.size(), bin) == sector.size();
        }
        made.ok = written && std::fclose(bin) == 0 && std::fclose(cue) == 0;
        return made;
    }();
    return d;
}

// Reads the whole disc track by track through the block reader, as a rip does.
void readDisc(benchmark::State& state, vx::ReadMode mode) {
    if (!disc().ok) {
        state.SkipWithError("cannot write the disc image");
        return;
    }
    // The cue path is handed over in VEXCORD_EXTRA_DRIVES before the readers are opened. The first
    // reader returned is then used as the drive.
    qputenv("VEXCORD_EXTRA_DRIVES", disc().cue.toUtf8());
    auto readers = vx::OpenCDReaders(vx::ProgramFolder());
    if (readers.empty()) {
        state.SkipWithError("no CD reader");
        return;
    }
    vx::CDR& drive = *readers.front();
    uint64_t bytes = 0;
    for (auto _ : state) {
        for (uint32_t t = 0; t < kTracks; ++t) {
            // Buffers and reading are restarted for every track inside the timed loop, so their
            // setup cost is part of the measurement. The track starts at t × 33300 and runs for
            // 33300 sectors.
            if (!drive.StartBuffers(524288, 12, mode) ||
                !drive.StartReading(t * kTrackSectors, kTrackSectors)) {
                state.SkipWithError("cannot start reading");
                return;
            }
            for (;;) {
                VxMessage msg{};
                // Blocks arrive as messages on this thread. The wait gives up after 120000 ms (two
                // minutes), and any result other than 1 counts as a stall.
                if (VxGetMessageTimeout(&msg, 120000) != 1) {
                    state.SkipWithError("the reader stalled");
                    return;
                }
                auto* block = reinterpret_cast<vx::CDRDATA*>(msg.wParam);
                if (block->failed) {
                    state.SkipWithError("read error");
                    // Reading is stopped before leaving so the reader is not left running after
                    // the skip.
                    drive.StopReading();
                    return;
                }
                // Touching the first byte keeps the block from being treated as unused.
                benchmark::DoNotOptimize(block->buffer[0]);
                bytes += block->dataBytes;
                const bool last = block->last;
                // Every block is handed back to the reader, and its last flag is copied out first
                // because the block must not be used after release.
                drive.ReleaseBlock(block);
                if (last)
                    break;
            }
            // Each track's reading is stopped before the next track's StartBuffers.
            drive.StopReading();
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
    // 176400 bytes per second is 44100 frames × 4 bytes. With kIsRate the counter is divided by
    // elapsed time, so it reads as multiples of playing speed. The whole disc is 783216000 /
    // 176400 = 4440 s of audio, so a pass taking 44.4 s shows 100.
    state.counters["x_realtime"] =
        benchmark::Counter(double(bytes) / 176400.0, benchmark::Counter::kIsRate);
}

// The same reads of 12 sectors without the reader thread: what the hand-over costs.
void BM_DirectReads(benchmark::State& state) {
    if (!disc().ok) {
        state.SkipWithError("cannot write the disc image");
        return;
    }
    qputenv("VEXCORD_EXTRA_DRIVES", disc().cue.toUtf8());
    auto readers = vx::OpenCDReaders(vx::ProgramFolder());
    if (readers.empty()) {
        state.SkipWithError("no CD reader");
        return;
    }
    vx::CDR& drive = *readers.front();
    // Room for 12 sectors, 28224 bytes.
    std::vector<uint8_t> buffer(12 * 2352);
    uint64_t bytes = 0;
    for (auto _ : state) {
        drive.PrepareAudioRead();
        for (uint32_t at = 0; at < kSectors; at += 12) {
            // 333000 divides by 12 exactly (27750 reads), so n is 12 every time here. The min
            // keeps the last read inside the disc if kSectors changes.
            const uint32_t n = std::min<uint32_t>(12, kSectors - at);
            if (drive.ReadAudio(at, n, buffer.data()) != 0) {
                state.SkipWithError("read error");
                return;
            }
            bytes += n * 2352;
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}

void cdParanoia(benchmark::State& state, const QStringList& extra) {
    if (!disc().ok) {
        state.SkipWithError("cannot write the disc image");
        return;
    }
    uint64_t bytes = 0;
    for (auto _ : state) {
        QProcess p;
        p.start("cd-paranoia",
                QStringList{"-q", "-d", disc().cue} + extra + QStringList{"-r", "1-", "/dev/null"});
        // There is no time limit. A process that cannot start, crashes or exits non-zero skips the
        // benchmark.
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError("cd-paranoia failed (is the cd-paranoia package installed?)");
            return;
        }
        // Bytes are counted from the disc size, since the output is thrown away.
        bytes += uint64_t(kSectors) * 2352;
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["x_realtime"] =
        benchmark::Counter(double(bytes) / 176400.0, benchmark::Counter::kIsRate);
}

void BM_Mode0Normal(benchmark::State& s) {
    readDisc(s, vx::ReadMode::Normal);
}
void BM_Mode3ErrorRecovery(benchmark::State& s) {
    readDisc(s, vx::ReadMode::ErrorRecovery);
}
void BM_CdParanoiaDisabled(benchmark::State& s) {
    // -Z turns paranoia's checks off, for the unchecked comparison.
    cdParanoia(s, {"-Z"});
}
void BM_CdParanoiaFull(benchmark::State& s) {
    cdParanoia(s, {});
}

// One pass of each benchmark, measured in wall time because the work runs on the reader thread or
// in a child process. Registration order sets the run order.
BENCHMARK(BM_Mode0Normal)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DirectReads)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CdParanoiaDisabled)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Mode3ErrorRecovery)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CdParanoiaFull)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
