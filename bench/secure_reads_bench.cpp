// What the read modes make of a drive that lands off target: every track of a set of
// discs (plain music, silence at a track's start, between passages, at its end, a short
// gap, ±1 dither, pregaps) read through the block reader on the simulated drive with
// jitter, for seeds 1-10, in read modes 0-4, compared sample for sample with the image.
// Per disc and mode: tracks exact, shifted by a constant number of frames, otherwise
// different, failed; synchronisation failures reported; reads sent to the drive and the
// time, beside the same reading without jitter.
//
// Usage: bench_secure_reads [JITTER [SEEDS]]   (defaults 7 and 10); VX_BENCH_VERBOSE=1
// names every track that is not exact.

#include <QByteArray>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cd/cdr.h"
#include "cd_image/hard_discs.h"
#include "platform/folders.h"
#include "platform/thread_messages.h"

namespace {

using namespace vx;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFrameBytes = 4;
constexpr uint32_t kSectorFrames = 588;

struct Reading {
    bool failed = false;
    std::vector<uint8_t> audio;
    uint32_t syncFailures = 0;
};

Reading readTrack(CDR& drive, uint32_t start, uint32_t length, ReadMode mode) {
    Reading r;
    if (!drive.StartBuffers(524288, 27, mode) || !drive.StartReading(start, length)) {
        drive.StopReading();
        r.failed = true;
        return r;
    }
    for (;;) {
        VxMessage msg{};
        if (VxGetMessageTimeout(&msg, 120000) != 1 || msg.message != kBlockMessage) {
            r.failed = true;
            break;
        }
        auto* block = reinterpret_cast<CDRDATA*>(msg.wParam);
        r.syncFailures += block->syncFailures;
        if (block->failed) {
            r.failed = true;
            drive.ReleaseBlock(block);
            break;
        }
        r.audio.insert(r.audio.end(), block->buffer, block->buffer + block->dataBytes);
        const bool last = block->last;
        drive.ReleaseBlock(block);
        if (last)
            break;
    }
    drive.StopReading();
    return r;
}

enum class Outcome { Exact, Shifted, Different, Failed };

// Exact, a constant shift (the whole track k frames off, within the jitter), or else.
Outcome judge(const std::vector<uint8_t>& got, const std::vector<uint8_t>& disc, size_t at,
              int jitter) {
    const size_t n = got.size();
    if (at + n <= disc.size() && std::memcmp(got.data(), disc.data() + at, n) == 0)
        return Outcome::Exact;
    // Judged on the middle half, away from the edges where a shift meets the track's ends.
    const size_t from = n / 4 / kFrameBytes * kFrameBytes, span = n / 2;
    for (int k = -jitter; k <= jitter; ++k) {
        const int64_t src = int64_t(at + from) + int64_t(k) * kFrameBytes;
        if (k != 0 && src >= 0 && size_t(src) + span <= disc.size() &&
            std::memcmp(got.data() + from, disc.data() + src, span) == 0)
            return Outcome::Shifted;
    }
    return Outcome::Different;
}

struct Tally {
    int counts[4] = {};
    uint64_t syncFailures = 0, reads = 0;
    double seconds = 0;
};

std::vector<uint8_t> wholeBin(const std::string& cue) {
    const std::string bin = cue.substr(0, cue.size() - 4) + ".bin";
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(bin.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Every audio track of the disc on one drive (jitter 0: the reference run).
void readDisc(const std::string& cue, int jitter, uint64_t seed, ReadMode mode, Tally& tally,
              const std::vector<uint8_t>& bin) {
    std::string device = "sim:" + cue;
    if (jitter > 0)
        device += "?jitter=" + std::to_string(jitter) + "&seed=" + std::to_string(seed);
    qputenv("VEXCORD_EXTRA_DRIVES", QByteArray::fromStdString(device));
    auto readers = OpenCDReaders(ProgramFolder());
    if (readers.empty()) {
        std::fprintf(stderr, "cannot open %s\n", device.c_str());
        std::exit(1);
    }
    CDR& drive = *readers.front();
    CDDA_TOC toc{};
    if (drive.ReadTOC(toc) != 0) {
        std::fprintf(stderr, "cannot read the TOC of %s\n", device.c_str());
        std::exit(1);
    }
    const uint64_t readsBefore = drive.ReadsIssued();
    const auto began = Clock::now();
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
        const CDDA_TOC_ENTRY& e = toc.entries[t];
        const uint32_t start = e.startLba;
        const Reading r = readTrack(drive, start, e.lengthSectors, mode);
        tally.syncFailures += r.syncFailures;
        const Outcome o =
            r.failed ? Outcome::Failed : judge(r.audio, bin, size_t(start) * 2352, jitter);
        ++tally.counts[int(o)];
        if (o != Outcome::Exact && std::getenv("VX_BENCH_VERBOSE")) {
            size_t d = 0;
            const uint8_t* want = bin.data() + size_t(start) * 2352;
            while (d < r.audio.size() && r.audio[d] == want[d])
                ++d;
            std::printf(
                "    mode %d track %u seed %llu: %s from sector %zu of %u (sync failures %u)\n",
                int(mode), t, (unsigned long long)seed, o == Outcome::Failed ? "failed" : "differs",
                d / 2352, e.lengthSectors, r.syncFailures);
        }
    }
    tally.seconds += std::chrono::duration<double>(Clock::now() - began).count();
    tally.reads += drive.ReadsIssued() - readsBefore;
}

} // namespace

int main(int argc, char** argv) {
    const int jitter = argc > 1 ? std::atoi(argv[1]) : 7;
    const int seeds = argc > 2 ? std::atoi(argv[2]) : 10;
    VxEnsureMessageQueue();
    QTemporaryDir folder;
    const char* modes[] = {"0 Normal", "1 Audio Resync", "2 Advanced Resync", "3 Recovery",
                           "4 Recovery+Repair"};
    std::printf("jitter %d frames, seeds 1-%d; tracks exact / shifted / different / failed; "
                "sync failures; reads and seconds with jitter (without)\n",
                jitter, seeds);
    int index = 0;
    for (image::HardDisc& d : image::HardDiscs()) {
        const std::string cue =
            (folder.path() + QStringLiteral("/disc%1.cue").arg(index++)).toStdString();
        std::string error;
        if (!image::WriteCueImage(cue, d.disc, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const std::vector<uint8_t> bin = wholeBin(cue);
        std::printf("\n%s\n", d.name);
        for (int m = 0; m <= 4; ++m) {
            Tally calm, shaken;
            readDisc(cue, 0, 0, ReadMode(m), calm, bin);
            for (int seed = 1; seed <= seeds; ++seed)
                readDisc(cue, jitter, uint64_t(seed), ReadMode(m), shaken, bin);
            std::printf("  %-18s %3d / %3d / %3d / %3d   sync %4llu   reads %6llu (%5llu x%d)  "
                        "%6.2f s (%5.2f s x%d)\n",
                        modes[m], shaken.counts[0], shaken.counts[1], shaken.counts[2],
                        shaken.counts[3], (unsigned long long)shaken.syncFailures,
                        (unsigned long long)shaken.reads, (unsigned long long)calm.reads, seeds,
                        shaken.seconds, calm.seconds, seeds);
            std::fflush(stdout);
        }
    }
    return 0;
}
