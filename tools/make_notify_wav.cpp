// Writes the default completion sound: a short two-note chime, 44.1 kHz 16-bit stereo.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Appends v little-endian, low byte first, as the WAV format requires; put32 builds on it by
// writing the low 16 bits and then the high 16 bits.
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
void tag(std::vector<uint8_t>& b, const char* t) {
    b.insert(b.end(), t, t + 4);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_notify_wav OUTPUT\n");
        return 2;
    }
    constexpr int rate = 44100;
    constexpr double pi = 3.14159265358979323846;
    std::vector<int16_t> samples;
    const double notes[2] = {880.0, 1318.5};
    for (int n = 0; n < 2; ++n) {
        // Each note lasts 0.3 s, which is 44100 * 3 / 10 = 13230 frames, so the two notes give
        // 26460 frames and twice that many samples.
        const int frames = rate * 3 / 10;
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            // The level rises linearly over the first 220 frames (about 5 ms), so each note starts
            // without a click.
            const double attack = std::min(1.0, i / 220.0);
            const double v = 0.4 * attack * std::exp(-6.0 * t) * std::sin(2 * pi * notes[n] * t);
            // The 0.4 factor keeps the value within about ±13107, well inside the int16 range.
            const auto s = static_cast<int16_t>(std::lround(v * 32767));
            samples.push_back(s);
            samples.push_back(s);
        }
    }
    // Two bytes per sample; samples already holds both channels.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    tag(out, "RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 bytes of fmt chunk
    // and 8 bytes of data chunk header make 36, plus the sample bytes.
    put32(out, 36 + dataBytes);
    tag(out, "WAVE");
    tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, 2);
    put32(out, rate);
    // The byte rate is rate * 4 because each frame has 2 channels of 2 bytes; the block align
    // below is those same 4 bytes.
    put32(out, rate * 4);
    put16(out, 4);
    put16(out, 16);
    tag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    FILE* f = std::fopen(argv[1], "wb");
    // fclose is checked as well, because buffered bytes are only flushed when the file is closed,
    // and that flush can fail.
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
