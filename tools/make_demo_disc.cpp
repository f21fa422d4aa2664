// Writes the demo disc: a short audio CD image (BIN/CUE with CD-Text) of synthesised
// music. One track has digital silence at both edges, one reaches full scale and one
// peaks well below it, so normalising and silence trimming have something to do.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cd_image/cue_image.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start;  // seconds
    double length; // seconds
    int midi;      // pitch
};

double frequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A plucked, slightly detuned voice per note, panned by pitch; peak scaled to `peak`.
std::vector<int16_t> render(const std::vector<Note>& notes, double seconds, double peak,
                            double leadSilence = 0, double tailSilence = 0) {
    const size_t frames = size_t(seconds * kRate);
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    for (const Note& n : notes) {
        const double f = frequency(n.midi);
        const double pan = std::clamp((n.midi - 48) / 36.0, 0.1, 0.9);
        const size_t from = size_t((leadSilence + n.start) * kRate);
        const size_t count = size_t(n.length * kRate);
        for (size_t i = 0; i < count && from + i < frames; ++i) {
            const double t = double(i) / kRate;
            const double env = std::min(1.0, t * 200.0) * std::exp(-3.0 * t / n.length);
            const double v = env * (std::sin(2 * kPi * f * t) + 0.4 * std::sin(4 * kPi * f * t) +
                                    0.15 * std::sin(6 * kPi * f * 1.003 * t));
            left[from + i] += v * (1.0 - pan);
            right[from + i] += v * pan;
        }
    }
    const size_t end = frames - size_t(tailSilence * kRate);
    for (size_t i = end; i < frames; ++i)
        left[i] = right[i] = 0.0;
    double maximum = 1e-9;
    for (size_t i = 0; i < frames; ++i)
        maximum = std::max({maximum, std::fabs(left[i]), std::fabs(right[i])});
    const double scale = peak / maximum;
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = int16_t(std::lround(std::clamp(left[i] * scale, -32768.0, 32767.0)));
        out[2 * i + 1] = int16_t(std::lround(std::clamp(right[i] * scale, -32768.0, 32767.0)));
    }
    return out;
}

// An arpeggiated chord progression: I - vi - IV - V in the given key.
std::vector<Note> progression(int root, double beat, int bars) {
    static const int chords[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
    std::vector<Note> notes;
    for (int bar = 0; bar < bars; ++bar) {
        const int* c = chords[bar % 4];
        notes.push_back({bar * 4 * beat, 4 * beat, root - 12 + c[0]});
        for (int step = 0; step < 8; ++step)
            notes.push_back(
                {(bar * 8 + step) * beat / 2, beat, root + c[step % 3] + 12 * (step / 4)});
    }
    return notes;
}

// A simple melody over a drone.
std::vector<Note> melody(int root, double beat) {
    static const int line[] = {0, 2, 4, 7, 9, 7, 4, 2, 0, -3, 0, 4};
    std::vector<Note> notes{{0, 12 * beat, root - 24}};
    for (int i = 0; i < 12; ++i)
        notes.push_back({i * beat, beat * 1.5, root + line[i]});
    return notes;
}

// A low pad under the whole track, so it sounds up to its last sample. Track lengths are
// whole sectors (multiples of 1/75 s), so no padding silence follows.
std::vector<Note> withPad(std::vector<Note> notes, int root, double seconds) {
    notes.push_back({0, seconds * 3.0, root - 24});
    return notes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_disc OUTPUT.cue\n");
        return 2;
    }
    using vx::image::ImageTrack;
    vx::image::ImageDisc disc;
    disc.title = "Vexcord Demo Disc";
    disc.performer = "The Vexcord Ensemble";
    auto track = [](std::vector<int16_t> samples, const char* title, const char* performer) {
        ImageTrack t;
        t.samples = std::move(samples);
        t.title = title;
        t.performer = performer;
        return t;
    };
    // Silence at both edges; the other tracks sound to their last sample.
    disc.tracks.push_back(track(render(progression(60, 0.25, 4), 5.0, 20000, 0.75, 0.6),
                                "Morning Arpeggios", "The Vexcord Ensemble"));
    // Reaches full scale.
    disc.tracks.push_back(track(render(withPad(melody(64, 0.3), 64, 4.0), 4.0, 32767),
                                "Full Scale Song", "The Vexcord Ensemble"));
    // Peaks well below full scale (about -14 dBFS).
    disc.tracks.push_back(track(render(withPad(progression(57, 0.2, 4), 57, 3.6), 3.6, 6500),
                                "Quiet Caf\xc3\xa9", "Ana Sol\xc3\xads"));
    disc.tracks.push_back(track(render(withPad(melody(67, 0.25), 67, 3.2), 3.2, 24000),
                                "Last Light", "The Vexcord Ensemble"));
    std::string error;
    if (!vx::image::WriteCueImage(argv[1], disc, &error)) {
        std::fprintf(stderr, "make_demo_disc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
