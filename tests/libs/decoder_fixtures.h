#pragma once
// Inputs for the decoder library's tests: a synthesized signal, WAV files of any sample
// layout, the reference tools that turn them into every input kind, and the ffmpeg
// program's decoding to compare with.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vx::test {

// A few seconds of 44.1 kHz stereo, left and right different, with a stretch of digital
// silence in the middle: samples in [-1, 1) per channel, interleaved.
std::vector<double> DecoderTestSignal(double seconds = 3.0, int rate = 44100, int channels = 2);

// The signal as 16-bit samples (rounded, clipped).
std::vector<int16_t> ToPcm16(const std::vector<double>& signal);
QByteArray PcmBytes(const std::vector<int16_t>& samples);

// A canonical WAV file: format tag 1 (integer PCM) or 3 (float), data as given.
QByteArray WavFile(uint16_t formatTag, int channels, int rate, int bits, const QByteArray& data);

// Runs program with arguments; fails the test (and returns false) unless it exits with 0.
// Its standard output goes to *output when given.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);

// `ffmpeg -v error -i path -f s16le -ac channels -ar 44100 -`: the reference decoding.
QByteArray FfmpegPcm(const QString& path, int channels = 2);

// Each 16-bit sample of mono PCM twice: mono as both channels.
QByteArray DuplicatedMono(const QByteArray& mono);

} // namespace vx::test
