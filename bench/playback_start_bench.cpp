// Time from StartPlayback to the first buffer handed to the sound output, on a simulated
// drive whose reads take a given time, as median, fastest and slowest of a number of starts.
// Usage: bench_playback_start DISC.cue [READ_MS] [STARTS]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>

#include "cd/cdr.h"
#include "platform/folders.h"
#include "playback/sound_card_player.h"

namespace {

using Clock = std::chrono::steady_clock;

// The null output, noting when the first audio reached it.
class TimedOutput : public vx::AudioOut {
public:
    explicit TimedOutput(std::atomic<int64_t>* firstWrite)
        : inner_(vx::AudioOut::OpenNull({}, 1.0, "")), firstWrite_(firstWrite) {}
    bool Write(const void* data, size_t bytes) override {
        int64_t none = 0;
        // compare_exchange from 0 stores the time only when the value is still 0, so later writes
        // leave the first write's timestamp alone. It is in steady_clock ticks since that clock's
        // epoch.
        firstWrite_->compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        return inner_->Write(data, bytes);
    }
    bool Drain() override { return inner_->Drain(); }
    void Stop() override { inner_->Stop(); }
    void Pause() override { inner_->Pause(); }
    void Resume() override { inner_->Resume(); }
    uint64_t FramesPlayed() const override { return inner_->FramesPlayed(); }
    const char* BackendName() const override { return "timed"; }

private:
    std::unique_ptr<vx::AudioOut> inner_;
    std::atomic<int64_t>* firstWrite_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DISC.cue [READ_MS] [STARTS]\n", argv[0]);
        return 2;
    }
    // atoi turns a missing or non-numeric value into 0, which means no slowdown is added.
    const int readMs = argc > 2 ? std::atoi(argv[2]) : 0;
    const int starts = argc > 3 ? std::atoi(argv[3]) : 20;
    std::string device = std::string("sim:") + argv[1];
    // The slow read time is added to the device string only when it is positive.
    if (readMs > 0)
        device += "?slow=" + std::to_string(readMs);
    qputenv("VEXCORD_EXTRA_DRIVES", QByteArray::fromStdString(device));
    auto readers = vx::OpenCDReaders(vx::ProgramFolder());
    if (readers.empty()) {
        std::fprintf(stderr, "no drive for %s\n", device.c_str());
        return 1;
    }
    vx::CDR* drive = readers.front().get();
    CDDA_TOC toc{};
    if (drive->ReadTOC(toc) != 0) {
        std::fprintf(stderr, "cannot read the TOC of %s\n", device.c_str());
        return 1;
    }
    std::atomic<int64_t> firstWrite{0};
    vx::SoundCardPlayer player(
        {drive}, [&](std::string*) { return std::make_unique<TimedOutput>(&firstWrite); }, nullptr);
    std::vector<double> ms;
    for (int i = 0; i < starts; ++i) {
        // Cleared before each start, so the wait below ends only on this start's first write.
        firstWrite = 0;
        vx::PlaybackRequest r;
        r.track = int(toc.firstTrack);
        r.start = toc.entries[toc.firstTrack].startLba;
        r.length = toc.entries[toc.firstTrack].lengthSectors;
        // Each start moves 300 sectors (4 s) further into the first track, wrapping at its length;
        // the fourth start (i = 3) begins at sector 900.
        r.position = uint32_t(i * 300) % r.length;
        const auto t0 = Clock::now();
        if (!player.StartPlayback(r)) {
            std::fprintf(stderr, "%s\n", player.LastError().c_str());
            return 1;
        }
        // Polls every 100 µs with no time limit.
        while (firstWrite == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // The stored tick count becomes a duration again, and t0 is subtracted to give
        // milliseconds from StartPlayback to the first write.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::duration(firstWrite.load()) -
                                                               t0.time_since_epoch())
                         .count());
        player.StopPlayback();
        // The next start waits until the player reports it is no longer playing.
        while (player.Playing())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // After sorting, the median is ms[size / 2]; with 20 starts that is index 10, the upper of the
    // two middle values.
    std::sort(ms.begin(), ms.end());
    std::printf("play to first buffer (reads +%d ms, %d starts): median %.2f ms, fastest %.2f, "
                "slowest %.2f\n",
                readMs, starts, ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
