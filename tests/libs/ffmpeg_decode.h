#pragma once
// Decodes an audio file with libavformat/libavcodec into interleaved 16-bit samples, the
// reference decoder the encoder tests check their outputs with.

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace vx::test {

struct DecodedAudio {
    bool ok = false;
    int sampleRate = 0;
    int channels = 0;
    QString codec;
    std::vector<int16_t> samples; // interleaved
    long containerFrames = -1;    // the length the container states, at the file's rate
    size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// outRate 0 keeps the file's rate; otherwise the audio is resampled to it.
DecodedAudio DecodeAudioFile(const QString& path, int outRate = 0);

// The container's metadata (lower-case keys), for tag checks.
std::vector<std::pair<QString, QString>> ReadMetadata(const QString& path);

// Signal-to-noise ratio in dB of decoded against reference (both interleaved stereo at
// the same rate), after finding the lag between them within maxLag frames.
double AlignedSnr(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded,
                  int maxLag = 4096, int* lagOut = nullptr);

} // namespace vx::test
