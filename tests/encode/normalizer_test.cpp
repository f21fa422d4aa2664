/*
 * Tests the in-place WAV normaliser: a CNormalizer is built for a file and a percentage, given the
 * measured peak through SetPeak, and then Normalize rewrites the data chunk's samples so that the
 * peak lands at that share of 32767. The tests compare the result sample by sample. They check
 * that the header, a trailing chunk and an odd tail byte stay as they were, and that a zero peak
 * leaves the file unchanged. They also check which codes the constructor throws for unusable input
 * and which texts NormalizerStatusText gives for codes.
 */
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

#include "encode/dsp_blocks.h"
#include "encode/normalizer.h"
#include "encode/wave_reader.h"
#include "encode/wave_writer.h"
#include "support/temp_home.h"
#include "wav_fixtures.h"

namespace {

using namespace vx;
using namespace vx::test;

// Returns the code of the XNormalizer thrown while constructing, or 0 when construction succeeds;
// the object is destroyed at once, so only the constructor's checks run.
int NormalizerCodeFor(const QString& path, int percent) {
    try {
        CNormalizer n(path.toUtf8().constData(), percent);
    } catch (const XNormalizer& e) {
        return e.code;
    }
    return 0;
}

// A 2-second two-tone signal peaking at 8000, written like an extraction writes it.
std::vector<int16_t> WriteTrack(const QString& path, int16_t& peak) {
    // 88200 interleaved frames make 2 s at 44100 Hz; the left channel peaks at 8000 and the right
    // at about 5000 in magnitude, and the test expects the measured peak to be exactly 8000.
    std::vector<int16_t> pcm;
    for (int i = 0; i < 88200; ++i) {
        pcm.push_back(static_cast<int16_t>(std::lround(8000 * std::sin(i * 0.0627))));
        pcm.push_back(static_cast<int16_t>(std::lround(-5000 * std::sin(i * 0.0311))));
    }
    CWaveWriter w(path.toUtf8().constData(), true);
    const tWAVEFORMATEX cd = CdAudioFormat();
    w.WriteHeader(&cd);
    peak = 0;
    // Writes 14112 samples per step and takes each step's peak as it goes: 176400 samples make 12
    // full steps and a last one of 7056.
    for (size_t at = 0; at < pcm.size(); at += 14112) {
        const size_t n = std::min<size_t>(14112, pcm.size() - at);
        // PeakLevel and WriteData both take a byte count, hence n * 2.
        peak = std::max(peak, PeakLevel(pcm.data() + at, n * 2));
        w.WriteData(pcm.data() + at, unsigned(n * 2));
    }
    w.Close();
    return pcm;
}

TEST(Normalizer, BringsARealFileToThePercentage) {
    const QString path = MakeTempFolder("norm") + "t.wav";
    int16_t peak = 0;
    const std::vector<int16_t> pcm = WriteTrack(path, peak);
    EXPECT_EQ(peak, 8000);
    const QByteArray before = ReadFileBytes(path);

    CNormalizer n(path.toUtf8().constData(), 90);
    n.SetPeak(peak);
    std::vector<int> progress;
    // Normalize returns the number of data bytes processed, here 176400 samples times 2 = 352800;
    // progress must run from 0 to 100 without going back.
    EXPECT_EQ(n.Normalize([&](int p) { progress.push_back(p); }), pcm.size() * 2);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    const QByteArray after = ReadFileBytes(path);
    ASSERT_EQ(after.size(), before.size());
    // The first 44 bytes are the RIFF, fmt and data headers of a file that holds only those two
    // chunks.
    EXPECT_EQ(after.left(44), before.left(44)) << "the header is untouched";
    CWaveReader r(path.toUtf8().constData());
    std::vector<int16_t> got(pcm.size());
    r.Read(got.data(), r.GetLength());
    // The gain is 0.9 * 32767 / 8000 ≈ 3.6863, and each product is truncated through int32, e.g.
    // 8000 * 3.6863 = 29490.3 → 29490, which is also the final peak.
    const float gain = 0.9f * 32767.0f / 8000.0f;
    for (size_t i = 0; i < pcm.size(); ++i)
        ASSERT_EQ(got[i], static_cast<int16_t>(static_cast<int32_t>(pcm[i] * gain))) << i;
    // Measured on the result: 90 % of full scale.
    EXPECT_EQ(PeakLevel(got.data(), got.size() * 2), 29490);
}

// With a zero peak, Normalize still reports all 4000 data bytes but must not change a byte of the
// file.
TEST(Normalizer, ASilentTrackIsLeftAlone) {
    const QString path = MakeTempFolder("norm") + "quiet.wav";
    WriteFileBytes(path, Riff(Chunk("fmt ", FormatBody(CdAudioFormat())) +
                              Chunk("data", QByteArray(4000, '\0'))));
    const QByteArray before = ReadFileBytes(path);
    CNormalizer n(path.toUtf8().constData(), 100);
    n.SetPeak(0);
    EXPECT_EQ(n.Normalize(), 4000u);
    EXPECT_EQ(ReadFileBytes(path), before);
}

// The data chunk holds four samples plus one stray byte, 9 bytes in all, followed by a LIST chunk.
TEST(Normalizer, OnlyTheDataChunkChangesAndOddTailsSurvive) {
    const QString path = MakeTempFolder("norm") + "tagged.wav";
    QByteArray data = Pcm({1000, -1000, 2000, -2000});
    data.append('\x7f'); // an odd byte that is not a sample
    const QByteArray tag = Chunk("LIST", "INFOIART" + Le32(2) + "A\0");
    WriteFileBytes(path,
                   Riff(Chunk("fmt ", FormatBody(CdAudioFormat())) + Chunk("data", data) + tag));
    CNormalizer n(path.toUtf8().constData(), 50);
    n.SetPeak(2000);
    EXPECT_EQ(n.Normalize(), 9u);
    const QByteArray after = ReadFileBytes(path);
    // The gain is 0.5 * 32767 / 2000 ≈ 8.1918, so 1000 → 8191 and 2000 → 16383 after truncation;
    // the stray byte must come through unchanged.
    const float gain = 0.5f * 32767.0f / 2000.0f;
    QByteArray expected = Pcm(
        {int16_t(1000 * gain), int16_t(-1000 * gain), int16_t(2000 * gain), int16_t(-2000 * gain)});
    expected.append('\x7f');
    // Data starts at 44: a 12-byte RIFF header, a 24-byte fmt chunk and an 8-byte data header.
    EXPECT_EQ(after.mid(44, 9), expected);
    EXPECT_TRUE(after.endsWith(tag));
}

// Expected codes are: 2 for a percentage outside 1..100, 3 for a missing file, 4 for non-RIFF
// bytes, 5 for absent or misordered chunks, 7 for the cut fmt, 8 for empty data, and 9 for
// anything but 16-bit stereo PCM. Mono without data gives 9, not 5, so the format is judged before
// the missing data chunk.
TEST(Normalizer, RejectsWhatItCannotNormalise) {
    const QString base = MakeTempFolder("norm");
    const QByteArray fmt = FormatBody(CdAudioFormat());
    const QByteArray data = Chunk("data", "abcd");
    tWAVEFORMATEX mono = CdAudioFormat();
    mono.nChannels = 1;
    mono.nBlockAlign = 2;
    tWAVEFORMATEX eightBit = CdAudioFormat();
    eightBit.wBitsPerSample = 8;
    eightBit.nBlockAlign = 2;
    tWAVEFORMATEX adpcm = CdAudioFormat();
    adpcm.wFormatTag = 0x11;
    struct Case {
        const char* what;
        QByteArray bytes;
        int percent;
        int code;
    };
    const Case cases[] = {
        {"101 %", Riff(Chunk("fmt ", fmt) + data), 101, 2},
        {"0 %", Riff(Chunk("fmt ", fmt) + data), 0, 2},
        {"text", "just text", 100, 4},
        {"no fmt", Riff(data), 100, 5},
        {"no data", Riff(Chunk("fmt ", fmt)), 100, 5},
        {"data before fmt", Riff(data + Chunk("fmt ", fmt)), 100, 5},
        {"empty data", Riff(Chunk("fmt ", fmt) + Chunk("data", "")), 100, 8},
        {"fmt cut short", Riff(Chunk("fmt ", fmt, 40)), 100, 7},
        {"mono", Riff(Chunk("fmt ", FormatBody(mono)) + data), 100, 9},
        {"8-bit", Riff(Chunk("fmt ", FormatBody(eightBit)) + data), 100, 9},
        {"not PCM", Riff(Chunk("fmt ", FormatBody(adpcm)) + data), 100, 9},
        {"mono without data", Riff(Chunk("fmt ", FormatBody(mono))), 100, 9},
        {"fine", Riff(Chunk("fmt ", fmt) + data), 100, 0},
    };
    // Every case overwrites the same file before constructing.
    for (const Case& c : cases) {
        WriteFileBytes(base + "n.wav", c.bytes);
        EXPECT_EQ(NormalizerCodeFor(base + "n.wav", c.percent), c.code) << c.what;
    }
    EXPECT_EQ(NormalizerCodeFor(base + "missing.wav", 100), 3);
}

// Codes 0 and 12 fall outside the known texts and get the generic one.
TEST(Normalizer, StatusTexts) {
    EXPECT_EQ(NormalizerStatusText(1), QStringLiteral("Failed (Normalizer - Undefined error)"));
    EXPECT_EQ(NormalizerStatusText(2),
              QStringLiteral("Failed (Normalizer - Invalid ratio, parameter incorrect)"));
    EXPECT_EQ(NormalizerStatusText(10),
              QStringLiteral("Failed (Normalizer - Error writing the file, disk full?)"));
    EXPECT_EQ(NormalizerStatusText(11),
              QStringLiteral("Failed (Normalizer - General file I/O failure)"));
    EXPECT_EQ(NormalizerStatusText(0), QStringLiteral("Failed (Unrecognized Normalizer error)"));
    EXPECT_EQ(NormalizerStatusText(12), QStringLiteral("Failed (Unrecognized Normalizer error)"));
}

} // namespace
