// Writes a long audio CD image for benchmarks: make_bench_disc OUTPUT.cue MINUTES [TRACKS]
// The audio is music-like (tones and noise), so encoders work as hard as on real discs.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cd_image/cue_image.h"

// atoi gives 0 for text that is not a number, so such input fails the range check and exits with
// 2, the same as a wrong argument count.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_bench_disc OUTPUT.cue MINUTES [TRACKS]\n");
        return 2;
    }
    const int minutes = std::atoi(argv[2]);
    const int tracks = argc > 3 ? std::atoi(argv[3]) : 12;
    if (minutes < 1 || minutes > 80 || tracks < 1 || tracks > 99) {
        std::fprintf(stderr, "MINUTES must be 1-80 and TRACKS 1-99\n");
        return 2;
    }
    // 75 sectors make a second, so 80 minutes is 360000 sectors.
    const uint32_t totalSectors = uint32_t(minutes) * 60 * 75;
    vx::image::ImageDisc disc;
    disc.title = "Benchmark Disc";
    disc.performer = "Vexcord";
    uint32_t state = 12345;
    for (int t = 0; t < tracks; ++t) {
        vx::image::ImageTrack track;
        // Each track gets an equal share and the remainder is dropped: 360000 sectors over 7
        // tracks gives 51428 each, losing 4.
        const uint32_t sectors = totalSectors / uint32_t(tracks);
        track.samples.resize(size_t(sectors) * 588 * 2);
        const double f1 = 110.0 * (1 + t % 5), f2 = 330.0 + 17 * t;
        for (size_t i = 0; i < track.samples.size() / 2; ++i) {
            state = state * 1664525u + 1013904223u;
            const double x = double(i) / 44100.0;
            // The envelope swings between 0.2 and 1.0 at 0.5 Hz.
            const double envelope = 0.6 + 0.4 * std::sin(2 * M_PI * 0.5 * x);
            const double v = envelope * (0.5 * std::sin(2 * M_PI * f1 * x) +
                                         0.3 * std::sin(2 * M_PI * f2 * x)) +
                             0.15 * ((int32_t(state >> 8) % 2000) / 2000.0);
            track.samples[2 * i] = int16_t(v * 24000);
            // The right channel adds its own tone at 1.5 * f1, so the two channels differ.
            track.samples[2 * i + 1] = int16_t(std::sin(2 * M_PI * f1 * 1.5 * x) * 12000 + v * 8000);
        }
        track.title = "Track " + std::to_string(t + 1);
        disc.tracks.push_back(std::move(track));
    }
    std::string error;
    // A write failure exits with 1, apart from the 2 used for bad arguments.
    if (!vx::image::WriteCueImage(argv[1], disc, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
