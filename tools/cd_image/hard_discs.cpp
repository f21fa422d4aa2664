/*
 * Builds the HardDisc test images from generated audio. music makes a sine mix with noise, silence
 * zeroes a span of it, and HardDiscs packs the results into ImageDisc tracks, each named and
 * flagged when its silence is longer than a read.
 */
#include "cd_image/hard_discs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vx::image {
namespace {

// 588 stereo frames make one 2352-byte sector.
constexpr uint32_t kSectorFrames = 588;

// Music-like stereo audio, no two sectors alike.
std::vector<int16_t> music(uint32_t sectors, uint32_t seed) {
    std::vector<int16_t> out(size_t(sectors) * kSectorFrames * 2);
    // The seed changes both the noise sequence and the first tone (180 + 37 * seed Hz). The right
    // channel is the left inverted and scaled by 0.7.
    uint32_t state = seed * 2654435761u + 3;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        state = state * 1664525u + 1013904223u;
        const double t = double(i) / 44100.0;
        const double v = 0.6 * std::sin(2 * M_PI * (180.0 + 37 * seed) * t) +
                         0.3 * std::sin(2 * M_PI * 611.0 * t) +
                         0.1 * ((int32_t(state >> 9) % 1000) / 1000.0);
        out[2 * i] = int16_t(v * 20000);
        out[2 * i + 1] = int16_t(-0.7 * v * 20000);
    }
    return out;
}

// Seconds are turned into 44100 frames and doubled for two channels, with the end clamped to the
// buffer. silence(tail, 6.0, 2.0) zeroes samples 529200 to 705600, which is exactly the end of a
// 600-sector track.
void silence(std::vector<int16_t>& s, double fromSeconds, double seconds) {
    const size_t from = size_t(fromSeconds * 44100) * 2, n = size_t(seconds * 44100) * 2;
    std::fill(s.begin() + long(from), s.begin() + long(std::min(s.size(), from + n)), 0);
}

} // namespace

std::vector<HardDisc> HardDiscs() {
    std::vector<HardDisc> out;
    // The pregap goes on every track but the first.
    auto disc = [](std::vector<std::vector<int16_t>> tracks, uint32_t pregap = 0) {
        ImageDisc d;
        for (auto& samples : tracks) {
            ImageTrack t;
            t.samples = std::move(samples);
            t.pregapSectors = d.tracks.empty() ? 0 : pregap;
            d.tracks.push_back(std::move(t));
        }
        return d;
    };
    out.push_back({"plain music", disc({music(600, 1), music(450, 2)})});
    auto lead = music(600, 3);
    silence(lead, 0, 1.5);
    out.push_back({"1.5 s silence at the start", disc({music(300, 4), lead}), true});
    auto pause = music(600, 5);
    silence(pause, 3.0, 1.2);
    out.push_back({"1.2 s silence between passages", disc({pause}), true});
    auto gap = music(600, 6);
    silence(gap, 3.0, 0.15);
    out.push_back({"0.15 s gap", disc({gap})});
    auto dither = music(600, 7);
    uint32_t state = 99;
    // The first 1.5 s become -1, 0 or 1: state >> 30 is 0 to 3, and % 3 - 1 maps this to -1, 0, 1,
    // -1.
    for (size_t i = 0; i < size_t(1.5 * 44100) * 2; ++i) {
        state = state * 1664525u + 1013904223u;
        dither[i] = int16_t(int32_t(state >> 30) % 3 - 1);
    }
    out.push_back({"start of +-1 dither", disc({music(300, 8), dither})});
    auto tail = music(600, 9);
    silence(tail, 6.0, 2.0);
    out.push_back({"silence at the end", disc({tail, music(300, 10)})});
    // The second and third tracks get 150-sector pregaps.
    out.push_back({"pregaps", disc({music(400, 11), music(400, 12), music(400, 13)}, 150)});
    return out;
}

} // namespace vx::image
