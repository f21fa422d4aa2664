#pragma once
// Synthesized CD-format PCM and temporary WAV files for the encoder tests.

#include <QString>
#include <cmath>
#include <cstdint>
#include <vector>

#include "encode/wave_format.h"
#include "encode/wave_writer.h"

namespace vx::test {

// Interleaved 16-bit stereo 44.1 kHz: a different chord on each channel with a slow
// tremolo, so channels cannot be mixed up, and a sweep that keeps the whole from
// repeating (lags between input and output can be found).
inline std::vector<int16_t> TestSignal(size_t frames) {
    std::vector<int16_t> pcm(frames * 2);
    constexpr double kTau = 6.283185307179586;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        const double swell = 0.75 + 0.25 * std::sin(kTau * 0.5 * t);
        const double left = 0.30 * std::sin(kTau * 440.0 * t) + 0.15 * std::sin(kTau * 1250.0 * t);
        const double right = 0.30 * std::sin(kTau * 660.0 * t) + 0.10 * std::sin(kTau * 2900.0 * t);
        const double sweep = 0.12 * std::sin(kTau * (150.0 * t + 20.0 * t * t));
        pcm[i * 2] = static_cast<int16_t>(std::lround(32767.0 * (swell * left + sweep)));
        pcm[i * 2 + 1] = static_cast<int16_t>(std::lround(32767.0 * (swell * right - sweep)));
    }
    return pcm;
}

// Writes a CD-format WAV file (the temporary WAV of an extracted track).
inline void WriteCdWave(const QString& path, const std::vector<int16_t>& pcm) {
    const QByteArray name = path.toUtf8();
    CWaveWriter writer(name.constData(), true);
    const tWAVEFORMATEX cd = CdAudioFormat();
    writer.WriteHeader(&cd);
    writer.WriteData(pcm.data(), static_cast<unsigned>(pcm.size() * 2));
    writer.Close();
}

} // namespace vx::test
