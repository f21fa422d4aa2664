/*
 * Builds the decoder tests' inputs and references: a synthesized multichannel signal becomes
 * rounded 16-bit PCM bytes, is packed into a hand-built RIFF/WAVE file, and external programs run
 * through QProcess turn it into other formats or produce ffmpeg's 16-bit stereo 44.1 kHz decoding
 * to compare with. A tool that fails, crashes or runs past two minutes is recorded as a non-fatal
 * test failure instead of throwing. FfmpegPcm then returns an empty array, so the callers' size
 * checks stop the test.
 */
#include "libs/decoder_fixtures.h"

#include <QProcess>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Little-endian form of the low `bytes` bytes of v; for v = 0x0102 and bytes = 2 this gives 02 01.
// Callers pass 2 or 4.
QByteArray le(uint32_t v, int bytes) {
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<char>(v >> (8 * i));
    return b;
}

} // namespace

std::vector<double> DecoderTestSignal(double seconds, int rate, int channels) {
    constexpr double kTau = 6.283185307179586;
    // The frame count truncates: 3.0 s at 44100 Hz gives 132300 frames. Samples are interleaved,
    // with frame i of channel c at i * channels + c.
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<double> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Silence from 40 % to 55 % of the length.
        const bool quiet = i >= frames * 4 / 10 && i < frames * 55 / 100;
        for (int c = 0; c < channels; ++c) {
            // Each channel has its own base frequency, 330 Hz for channel 0, 770 for channel 1
            // (660 + 110) and 1430 for channel 2, so the channels differ.
            const double f = 330.0 * (c + 1) + 110.0 * c * c;
            // Two partials plus a chirp shared by all channels, whose phase 60t + 400t² gives a
            // frequency rising from 60 Hz by 800 Hz per second.
            const double v = 0.4 * std::sin(kTau * f * t) + 0.2 * std::sin(kTau * (2.5 * f) * t) +
                             0.1 * std::sin(kTau * (60.0 * t + 400.0 * t * t));
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = quiet ? 0.0 : v;
        }
    }
    return out;
}

std::vector<int16_t> ToPcm16(const std::vector<double>& signal) {
    std::vector<int16_t> pcm(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        pcm[i] =
            static_cast<int16_t>(std::clamp(std::lround(signal[i] * 32767.0), -32768L, 32767L));
    return pcm;
}

QByteArray PcmBytes(const std::vector<int16_t>& samples) {
    // Copies the samples in host byte order, two bytes each; comparing them with s16le and WAV
    // data assumes a little-endian host.
    return QByteArray(reinterpret_cast<const char*>(samples.data()),
                      static_cast<qsizetype>(samples.size() * 2));
}

QByteArray WavFile(uint16_t formatTag, int channels, int rate, int bits, const QByteArray& data) {
    // Block align is bytes per frame: 2 channels of 16 bits give 4, so the byte rate is 176400 at
    // 44100 Hz.
    const int align = channels * bits / 8;
    QByteArray fmt = le(formatTag, 2) + le(static_cast<uint32_t>(channels), 2) +
                     le(static_cast<uint32_t>(rate), 4) +
                     le(static_cast<uint32_t>(rate * align), 4) +
                     le(static_cast<uint32_t>(align), 2) + le(static_cast<uint32_t>(bits), 2);
    // A 16-byte fmt chunk, then the data chunk carrying its true, unpadded size.
    QByteArray body = "WAVE" + QByteArray("fmt ") + le(16, 4) + fmt + QByteArray("data") +
                      le(static_cast<uint32_t>(data.size()), 4) + data;
    // RIFF chunks are padded to an even length; the pad byte counts in the RIFF size but not in
    // the data chunk's size.
    if (data.size() & 1)
        body.append('\0');
    // The RIFF size covers everything after these 8 bytes, starting at WAVE.
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess p;
    p.start(program, arguments);
    // A timeout, crash or nonzero exit adds a non-fatal failure with the tool's stderr, so the
    // calling test goes on.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}

QByteArray FfmpegPcm(const QString& path, int channels) {
    QByteArray pcm;
    // Always 16-bit little-endian at 44.1 kHz on standard output, so the result compares byte for
    // byte with the decoder's PCM. -nostdin stops ffmpeg from reading the terminal, and a failure
    // leaves pcm empty.
    RunTool("ffmpeg",
            {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", QString::number(channels),
             "-ar", "44100", "-"},
            &pcm);
    return pcm;
}

QByteArray DuplicatedMono(const QByteArray& mono) {
    QByteArray out;
    out.reserve(mono.size() * 2);
    // Copies each whole 2-byte sample twice, as left then right; an odd trailing byte is dropped.
    for (qsizetype i = 0; i + 1 < mono.size(); i += 2)
        out += mono.mid(i, 2) + mono.mid(i, 2);
    return out;
}

} // namespace vx::test
