// Every input kind, made from one signal by the reference encoders, decodes through the
// library's entry points to exactly what the ffmpeg program decodes from the same file.

#include <QFile>
#include <cctype>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "libs/decoder_consumer.h"
#include "libs/decoder_fixtures.h"
#include "support/file_bytes.h"
#include "support/temp_home.h"

namespace vx::test {
namespace {

// Created once on first use and shared by every test in this file, so the files generated here
// last for the whole run.
const QString& folder() {
    static const QString f = MakeTempFolder(QStringLiteral("decode"));
    return f;
}

const std::vector<int16_t>& signal() {
    // Computed once: 3 s of stereo at 44.1 kHz, which is 264600 samples.
    static const std::vector<int16_t> pcm = ToPcm16(DecoderTestSignal());
    return pcm;
}

// The signal as a CD-format WAV: the source of every other kind.
const QString& sourceWav() {
    // Written on the first call only; every encoder case reads this file as its IN.
    static const QString path = [] {
        const QString p = folder() + QStringLiteral("source.wav");
        WriteFileBytes(p, WavFile(1, 2, 44100, 16, PcmBytes(signal())));
        return p;
    }();
    return path;
}

enum class Entry { Mpeg, Mpeg2, Wave, Other };

// Maps a case to the entry point it is decoded with; Other leaves the switch and gets the generic
// Decode.
XaDecodeFn entryFor(Entry e) {
    switch (e) {
    case Entry::Mpeg:
        return Decoders().MP3Decode;
    case Entry::Mpeg2:
        return Decoders().MP3Decode2;
    case Entry::Wave:
        return Decoders().WaveDecode;
    case Entry::Other:
        break;
    }
    return Decoders().Decode;
}

struct KindCase {
    const char* file;
    const char* tool;                   // "": the source WAV itself
    std::vector<const char*> arguments; // IN and OUT stand for the paths
    Entry entry;
    // A lossless case must also equal the original 16-bit signal, not only ffmpeg's decoding.
    bool lossless;
};

// Lets gtest print a case by its file name instead of its raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.file;
}

// .mp1 has no encoder on Debian (FFmpeg decodes Layer I but cannot write it); .ape and
// .vqf neither: their junk files are in the fault tests.
const KindCase kKinds[] = {
    {"plain.wav", "", {}, Entry::Wave, true},
    {"lame.mp3", "lame", {"--quiet", "-b", "160", "IN", "OUT"}, Entry::Mpeg, false},
    {"lame2.mp3", "lame", {"--quiet", "-V", "4", "IN", "OUT"}, Entry::Mpeg2, false},
    {"layer2.mp2", "ffmpeg", {"-v", "error", "-i", "IN", "-c:a", "mp2", "OUT"}, Entry::Mpeg, false},
    {"vorbis.ogg", "oggenc", {"-Q", "-o", "OUT", "IN"}, Entry::Other, false},
    {"speech.opus", "opusenc", {"--quiet", "IN", "OUT"}, Entry::Other, false},
    {"lossless.flac", "flac", {"-s", "-o", "OUT", "IN"}, Entry::Other, true},
    {"aac.m4a", "ffmpeg", {"-v", "error", "-i", "IN", "-c:a", "aac", "OUT"}, Entry::Other, false},
    {"aac.mp4", "ffmpeg", {"-v", "error", "-i", "IN", "-c:a", "aac", "OUT"}, Entry::Other, false},
    {"adts.aac", "ffmpeg", {"-v", "error", "-i", "IN", "-c:a", "aac", "OUT"}, Entry::Other, false},
    {"wmav2.wma",
     "ffmpeg",
     {"-v", "error", "-i", "IN", "-c:a", "wmav2", "OUT"},
     Entry::Other,
     false},
    {"wavpack.wv",
     "ffmpeg",
     {"-v", "error", "-i", "IN", "-c:a", "wavpack", "OUT"},
     Entry::Other,
     true},
};

// An empty tool name means the case is the source WAV itself. An encoded file already in the
// folder is reused instead of being encoded again. A failed encode is recorded but its path is
// still returned, and the test's reference size check then fails.
QString make(const KindCase& c) {
    if (!*c.tool)
        return sourceWav();
    const QString out = folder() + QString::fromLatin1(c.file);
    if (QFile::exists(out))
        return out;
    QStringList args;
    for (const char* a : c.arguments)
        args << (std::strcmp(a, "IN") == 0    ? sourceWav()
                 : std::strcmp(a, "OUT") == 0 ? out
                                              : QString::fromLatin1(a));
    EXPECT_TRUE(RunTool(QString::fromLatin1(c.tool), args));
    return out;
}

class EveryKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(EveryKind, DecodesAsTheFfmpegProgramDoes) {
    const KindCase& c = GetParam();
    const QString path = make(c);
    const QByteArray reference = FfmpegPcm(path);
    // More than one second of 16-bit stereo (176400 bytes) shows that ffmpeg really decoded the
    // file.
    ASSERT_GT(reference.size(), 44100 * 4) << "the reference decoding failed";

    const Decoding d = Consume(entryFor(c.entry), path);
    ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
    // A frame is 4 bytes, two 16-bit channels; the count is checked apart from the bytes so that a
    // length mismatch is reported plainly.
    EXPECT_EQ(d.pcm.size() / 4, reference.size() / 4) << "frame counts differ";
    EXPECT_TRUE(d.pcm == reference) << "the samples differ from the ffmpeg program's";
    if (c.lossless) {
        EXPECT_TRUE(d.pcm == PcmBytes(signal())) << "a lossless kind lost something";
    }
}

INSTANTIATE_TEST_SUITE_P(DecoderLibrary, EveryKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             // Non-alphanumeric characters become underscores in the test names:
                             // lame2.mp3 becomes lame2_mp3.
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Sources that are not 16-bit stereo 44.1 kHz. The expected samples are worked out here
// from the source values as well as taken from the ffmpeg program.
TEST(DecoderLibrarySources, TwentyFourBitFlacKeepsTheUpperSixteenBits) {
    const std::vector<double> s = DecoderTestSignal(2.0);
    QByteArray data;
    QByteArray expected;
    for (size_t i = 0; i < s.size(); ++i) {
        // Odd low bytes, so rounding and cutting give different results.
        const int32_t v = static_cast<int32_t>(std::lround(s[i] * 8388000.0)) | 0x81;
        // Three little-endian bytes per sample.
        data.append(static_cast<char>(v & 0xFF));
        data.append(static_cast<char>((v >> 8) & 0xFF));
        data.append(static_cast<char>((v >> 16) & 0xFF));
        // The arithmetic shift keeps the sign; the expected value simply drops the low byte.
        const int16_t upper = static_cast<int16_t>(v >> 8);
        expected.append(reinterpret_cast<const char*>(&upper), 2);
    }
    const QString wav = folder() + QStringLiteral("deep.wav");
    const QString flac = folder() + QStringLiteral("deep.flac");
    WriteFileBytes(wav, WavFile(1, 2, 44100, 24, data));
    // -f lets flac overwrite an existing output file.
    ASSERT_TRUE(RunTool("flac", {"-s", "-f", "-o", flac, wav}));

    const Decoding d = Consume(Decoders().Decode, flac);
    ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
    EXPECT_TRUE(d.pcm == FfmpegPcm(flac));
    EXPECT_TRUE(d.pcm == expected);
}

TEST(DecoderLibrarySources, FloatWaveIsRoundedAndClipped) {
    std::vector<double> s = DecoderTestSignal(2.0);
    for (double& v : s)
        v *= 1.3; // peaks past full scale
    QByteArray data;
    QByteArray expected;
    for (double v : s) {
        const float f = static_cast<float>(v);
        data.append(reinterpret_cast<const char*>(&f), 4);
        // The expected conversion scales by 32768, not 32767, rounds with lrintf's current
        // rounding mode and then clips; 0.5f gives exactly 16384.
        const long r = std::lrintf(f * 32768.0f);
        const int16_t clipped = static_cast<int16_t>(std::clamp(r, -32768L, 32767L));
        expected.append(reinterpret_cast<const char*>(&clipped), 2);
    }
    const QString wav = folder() + QStringLiteral("float.wav");
    WriteFileBytes(wav, WavFile(3, 2, 44100, 32, data));

    const Decoding d = Consume(Decoders().WaveDecode, wav);
    ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
    EXPECT_TRUE(d.pcm == FfmpegPcm(wav));
    EXPECT_TRUE(d.pcm == expected);
}

TEST(DecoderLibrarySources, MonoAtHalfTheRateIsResampledAndDuplicated) {
    const QString wav = folder() + QStringLiteral("mono22.wav");
    WriteFileBytes(wav,
                   WavFile(1, 1, 22050, 16, PcmBytes(ToPcm16(DecoderTestSignal(2.0, 22050, 1)))));

    const Decoding d = Consume(Decoders().WaveDecode, wav);
    ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
    // Both channels at full level: the ffmpeg program's mono decoding, twice. (Its -ac 2
    // would lower mono by 3 dB.)
    const QByteArray mono = FfmpegPcm(wav, 1);
    // More than 88200 bytes, one second of mono at 44.1 kHz, shows that ffmpeg really resampled
    // and decoded the file.
    ASSERT_GT(mono.size(), 44100 * 2);
    // The stereo output is exactly twice the mono bytes: each sample is duplicated, not mixed.
    EXPECT_EQ(d.pcm.size(), mono.size() * 2);
    EXPECT_TRUE(d.pcm == DuplicatedMono(mono));
}

TEST(DecoderLibrarySources, SixChannelsAreMixedDownAsTheFfmpegProgramDoes) {
    const QString wav = folder() + QStringLiteral("surround.wav");
    // Six distinct channels at 48 kHz, so the decoder must both mix down to stereo and resample to
    // 44.1 kHz.
    WriteFileBytes(wav,
                   WavFile(1, 6, 48000, 16, PcmBytes(ToPcm16(DecoderTestSignal(1.5, 48000, 6)))));
    const QString flac = folder() + QStringLiteral("surround.flac");
    // -y overwrites an existing file; the FLAC keeps all six channels and the 48 kHz rate.
    ASSERT_TRUE(RunTool("ffmpeg", {"-v", "error", "-y", "-i", wav, "-c:a", "flac", flac}));

    const Decoding d = Consume(Decoders().Decode, flac);
    ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
    const QByteArray reference = FfmpegPcm(flac);
    ASSERT_GT(reference.size(), 44100 * 4);
    EXPECT_TRUE(d.pcm == reference);
}

} // namespace
} // namespace vx::test
