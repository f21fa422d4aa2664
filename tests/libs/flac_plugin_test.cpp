// The FLAC plug-in with and without verification: what it writes decodes to exactly the
// input with the flac tool and with FFmpeg, and the verifying subformats really check every
// frame. This program exports its own FLAC__stream_decoder_init_stream, which libFLAC's
// verify mode reaches through its symbol table: it counts the verify decoders started and,
// when told to, hands the encoder's check a frame that decodes differently.

#include <FLAC/stream_decoder.h>
#include <dlfcn.h>

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "encode/encode_fixtures.h"
#include "encode/encoder_host.h"
#include "libs/ffmpeg_decode.h"
#include "support/temp_home.h"

namespace {

// What the verify decoders of this process see.
struct VerifyDecoderWatch {
    int started = 0;
    bool corruptFrames = false;
    FLAC__StreamDecoderWriteCallback realWrite = nullptr;
    void* realClient = nullptr;
} g_watch;

// The frame as the decoder gave it, with one sample changed: an encoder fault as
// verification would meet it.
FLAC__StreamDecoderWriteStatus corruptingWrite(const FLAC__StreamDecoder* decoder,
                                               const FLAC__Frame* frame,
                                               const FLAC__int32* const buffer[], void*) {
    const uint32_t channels = frame->header.channels;
    const uint32_t samples = frame->header.blocksize;
    std::vector<std::vector<FLAC__int32>> copies(channels);
    std::vector<const FLAC__int32*> pointers(channels);
    for (uint32_t c = 0; c < channels; ++c) {
        copies[c].assign(buffer[c], buffer[c] + samples);
        pointers[c] = copies[c].data();
    }
    copies[0][samples / 2] ^= 1;
    return g_watch.realWrite(decoder, frame, pointers.data(), g_watch.realClient);
}

} // namespace

extern "C" FLAC__StreamDecoderInitStatus FLAC__stream_decoder_init_stream(
    FLAC__StreamDecoder* decoder, FLAC__StreamDecoderReadCallback read,
    FLAC__StreamDecoderSeekCallback seek, FLAC__StreamDecoderTellCallback tell,
    FLAC__StreamDecoderLengthCallback length, FLAC__StreamDecoderEofCallback eof,
    FLAC__StreamDecoderWriteCallback write, FLAC__StreamDecoderMetadataCallback metadata,
    FLAC__StreamDecoderErrorCallback error, void* client) {
    using Init = decltype(&FLAC__stream_decoder_init_stream);
    static const auto real =
        reinterpret_cast<Init>(dlsym(RTLD_NEXT, "FLAC__stream_decoder_init_stream"));
    if (!real)
        return FLAC__STREAM_DECODER_INIT_STATUS_ERROR_OPENING_FILE;
    ++g_watch.started;
    if (g_watch.corruptFrames) {
        g_watch.realWrite = write;
        g_watch.realClient = client;
        write = corruptingWrite;
    }
    return real(decoder, read, seek, tell, length, eof, write, metadata, error, client);
}

namespace vx {
namespace {

constexpr size_t kFrames = 10 * 44100;

const std::vector<int16_t>& signal() {
    static const std::vector<int16_t> pcm = test::TestSignal(kFrames);
    return pcm;
}

EncoderHost& host() {
    static EncoderHost* h = [] {
        auto* made = new EncoderHost;
        made->LoadEncoderPlugins();
        return made;
    }();
    return *h;
}

uint32_t flacIndex() {
    const auto& names = host().LoadedNames();
    const auto it = std::find(names.begin(), names.end(), "xa_flacenc.so");
    return static_cast<uint32_t>(it - names.begin());
}

struct Encoded {
    int rc = -1; // the first failure of open, the blocks and close; 0 when all went well
    QString output;
    QStringList left; // what is in the folder afterwards
};

// Hands the signal to the plug-in a second at a time, as a rip would.
Encoded encode(int subformat) {
    const QString folder = test::MakeTempFolder(QStringLiteral("flac"));
    Encoded e;
    EncoderHandle h = nullptr;
    e.rc = host().OpenEncoder(flacIndex(), folder + "track", 0, subformat, 0, &h);
    if (e.rc == 0) {
        const uint32_t second = 44100 * 4;
        const auto* bytes = reinterpret_cast<const uint8_t*>(signal().data());
        for (uint32_t at = 0; at < kFrames * 4 && e.rc == 0; at += second)
            e.rc = host().CompressBlock(flacIndex(), bytes + at, second, h, false);
        const int closed = host().CloseEncoder(flacIndex(), e.rc == 0, &e.output, h);
        if (e.rc == 0)
            e.rc = closed;
    }
    e.left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    return e;
}

// The reference decoder of the FLAC project: raw little-endian samples, the stream's MD5
// checked on the way.
std::vector<int16_t> decodeWithFlacTool(const QString& path) {
    QProcess p;
    p.start("flac",
            {"-d", "-s", "-c", "--force-raw-format", "--endian=little", "--sign=signed", path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "flac -d failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    const QByteArray raw = p.readAllStandardOutput();
    std::vector<int16_t> samples(static_cast<size_t>(raw.size()) / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

struct FlacCase {
    int subformat;
    const char* name;
    bool verifies;
};

void PrintTo(const FlacCase& c, std::ostream* os) {
    *os << c.subformat << " " << c.name;
}

class FlacSubformats : public ::testing::TestWithParam<FlacCase> {
protected:
    void SetUp() override { g_watch = {}; }
    void TearDown() override { g_watch = {}; }
};

TEST_P(FlacSubformats, HaveTheirPlaceAndNameAndDecodeToTheInput) {
    const FlacCase& c = GetParam();
    ASSERT_LT(flacIndex(), host().LoadedNames().size()) << "xa_flacenc did not load";
    const QStringList names = [] {
        QStringList list;
        const FormatInfo* f = host().Table()[flacIndex()].info->format;
        for (uint32_t i = 0; i < f->subformatCount; ++i)
            list << QString::fromUtf8(f->subformats[i].name);
        return list;
    }();
    ASSERT_EQ(names.size(), 18);
    EXPECT_EQ(names[c.subformat], QLatin1String(c.name));

    const Encoded e = encode(c.subformat);
    ASSERT_EQ(e.rc, 0);
    EXPECT_EQ(e.left, QStringList{"track.flac"});
    EXPECT_EQ(g_watch.started, c.verifies ? 1 : 0) << "libFLAC's verify decoder";
    EXPECT_TRUE(decodeWithFlacTool(e.output) == signal());
    const test::DecodedAudio decoded = test::DecodeAudioFile(e.output);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.codec, QLatin1String("flac"));
    EXPECT_EQ(decoded.sampleRate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_TRUE(decoded.samples == signal()) << "frames: " << decoded.Frames();
}

TEST_P(FlacSubformats, AFrameThatDecodesDifferentlyFailsOnlyWhenVerifying) {
    const FlacCase& c = GetParam();
    ASSERT_LT(flacIndex(), host().LoadedNames().size()) << "xa_flacenc did not load";
    g_watch.corruptFrames = true;
    const Encoded e = encode(c.subformat);
    if (c.verifies) {
        ASSERT_EQ(g_watch.started, 1) << "libFLAC's verify decoder was not seen";
        EXPECT_EQ(e.rc, ACD_ENCODER_ERROR);
        EXPECT_TRUE(e.left.isEmpty()) << e.left.join(", ").toStdString();
    } else {
        EXPECT_EQ(g_watch.started, 0);
        ASSERT_EQ(e.rc, 0);
        EXPECT_TRUE(decodeWithFlacTool(e.output) == signal());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FlacSubformats,
                         ::testing::Values(FlacCase{0, "Level 0 (fastest)", true},
                                           FlacCase{5, "Level 5 (default)", true},
                                           FlacCase{8, "Level 8 (smallest)", true},
                                           FlacCase{9, "No verify, level 0 (fastest)", false},
                                           FlacCase{14, "No verify, level 5", false},
                                           FlacCase{17, "No verify, level 8 (smallest)", false}),
                         [](const auto& info) {
                             return std::string(info.param.verifies ? "Verified" : "Unverified") +
                                    std::to_string(info.param.subformat % 9);
                         });

} // namespace
} // namespace vx
