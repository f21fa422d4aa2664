// The PCM WAV plug-in's CD format, which writes the file itself: whatever blocks the host
// hands over, the data chunk holds exactly the bytes received, under the 44-byte header
// FFmpeg reads; a failed or abandoned encode leaves nothing behind.

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>

#include "encode/encode_fixtures.h"
#include "encode/encoder_host.h"
#include "encode/wav_fixtures.h"
#include "encode/wave_format.h"
#include "libs/ffmpeg_decode.h"
#include "metadata/wav_info_block.h"
#include "support/file_size_limit.h"
#include "support/temp_home.h"

namespace vx {
namespace {

EncoderHost& host() {
    static EncoderHost* h = [] {
        auto* made = new EncoderHost;
        made->LoadEncoderPlugins();
        return made;
    }();
    return *h;
}

uint32_t pcmWaveIndex() {
    const auto& names = host().LoadedNames();
    const auto it = std::find(names.begin(), names.end(), std::string("xa_pcmwav.so"));
    EXPECT_NE(it, names.end()) << "xa_pcmwav did not load";
    return static_cast<uint32_t>(it - names.begin());
}

QByteArray samples(size_t bytes) {
    const std::vector<int16_t> pcm = test::TestSignal(bytes / 4 + 1);
    return QByteArray(reinterpret_cast<const char*>(pcm.data()), static_cast<qsizetype>(bytes));
}

// The file a correct writer makes: RIFF, the CD format record, the data.
QByteArray expectedFile(const QByteArray& data) {
    return test::Riff(test::Chunk("fmt ", test::FormatBody(CdAudioFormat())) +
                      test::Chunk("data", data));
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

struct Outcome {
    int rc = ACD_OK; // the first failure, of Compress or of the close
    QString output;
};

// Opens subformat 0, hands the input over in blocks of the given sizes and closes.
Outcome encode(const QString& base, const QByteArray& input, const std::vector<uint32_t>& blocks,
               bool finish) {
    const uint32_t index = pcmWaveIndex();
    Outcome out;
    EncoderHandle h = nullptr;
    out.rc = host().OpenEncoder(index, base, 0, 0, 0, &h);
    if (out.rc != ACD_OK)
        return out;
    qsizetype at = 0;
    for (const uint32_t n : blocks) {
        out.rc = host().CompressBlock(index, input.constData() + at, n, h, false);
        at += n;
        if (out.rc != ACD_OK)
            break;
    }
    // A job abandons the output once a block fails.
    const int closed = host().CloseEncoder(index, finish && out.rc == ACD_OK, &out.output, h);
    if (out.rc == ACD_OK)
        out.rc = closed;
    return out;
}

struct Case {
    const char* name;
    std::vector<uint32_t> blocks; // byte counts of the Compress calls
    bool finish = true;
    rlim_t fileSizeLimit = 0; // nonzero: writes past this many bytes fail
    int expected = ACD_OK;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CdFormat : public ::testing::TestWithParam<Case> {};

TEST_P(CdFormat, TheDataChunkHoldsExactlyTheBytesReceived) {
    const Case& c = GetParam();
    const size_t total = std::accumulate(c.blocks.begin(), c.blocks.end(), size_t{0});
    const QByteArray input = samples(total);
    const QString folder = test::MakeTempFolder(QStringLiteral("cdwav"));
    Outcome out;
    {
        std::optional<test::FileSizeLimit> limit;
        if (c.fileSizeLimit)
            limit.emplace(c.fileSizeLimit);
        out = encode(folder + "track", input, c.blocks, c.finish);
    }
    EXPECT_EQ(out.rc, c.expected);
    if (c.expected != ACD_OK || !c.finish) {
        EXPECT_EQ(filesIn(folder), QStringList()) << "nothing is left behind";
        return;
    }
    ASSERT_EQ(out.output, folder + "track.wav");
    EXPECT_EQ(filesIn(folder), QStringList{"track.wav"});
    const QByteArray file = test::ReadFileBytes(out.output);
    EXPECT_EQ(file.size(), 44 + input.size());
    EXPECT_TRUE(file == expectedFile(input)) << "the header or the samples differ";
    if (input.isEmpty())
        return;
    const test::DecodedAudio decoded = test::DecodeAudioFile(out.output);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.codec, QStringLiteral("pcm_s16le"));
    EXPECT_EQ(decoded.sampleRate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_EQ(decoded.containerFrames, static_cast<long>(total / 4)) << "the duration";
    EXPECT_EQ(decoded.Frames(), total / 4);
}

INSTANTIATE_TEST_SUITE_P(
    PcmWave, CdFormat,
    ::testing::Values(
        Case{"WholeSectors", {2352 * 26, 2352 * 26, 2352 * 7}},
        // Frames split across calls: the plug-in's carry joins them again.
        Case{"OddBlockSizes", {1, 3, 4097, 6, 70001, 2352, 4}},
        Case{"BlocksLargerThanAnyBuffer", {3 * 1024 * 1024 + 2, 2, 4 * 1024 * 1024}},
        Case{"AnEmptyTrack", {}},
        Case{"AWriteErrorInTheSamples", {2352 * 100, 2352 * 100}, true, 200000, ACD_WRITE_ERROR},
        // Small enough to wait in the buffer: the failure shows when the file is finished.
        Case{"AWriteErrorAtTheEnd", {2352}, true, 1000, ACD_WRITE_ERROR},
        Case{"Abandoned", {2352 * 30}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CdFormat, TheJobsInformationBlockAfterTheDataLeavesTheAudioAsItWas) {
    const QByteArray input = samples(44100 * 4);
    const QString folder = test::MakeTempFolder(QStringLiteral("cdwavinfo"));
    const Outcome out = encode(folder + "track", input, {uint32_t(input.size())}, true);
    ASSERT_EQ(out.rc, ACD_OK);
    CSongInfo song;
    song.title = QStringLiteral("Überlied");
    song.artist = QStringLiteral("The Testers");
    song.number = 7;
    ASSERT_TRUE(WriteWavInfoBlock(out.output, song));
    CSongInfo read;
    ASSERT_TRUE(ReadWavInfoBlock(out.output, read));
    EXPECT_EQ(read.title, song.title);
    EXPECT_EQ(read.artist, song.artist);
    EXPECT_EQ(read.number, 7u);
    const test::DecodedAudio decoded = test::DecodeAudioFile(out.output);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(decoded.samples.data()),
                         static_cast<qsizetype>(decoded.samples.size() * 2)),
              input);
}

} // namespace
} // namespace vx
