// The system-codec encoder: the formats offered, the saved choice, and encoding through
// the host's index for it.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

#include "app/settings.h"
#include "encode/encode_fixtures.h"
#include "encode/system_codecs.h"
#include "encode/wav_fixtures.h"
#include "libs/ffmpeg_decode.h"
#include "support/file_size_limit.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// Enumerated once and kept for every test, so all tests see the same list.
const std::vector<SystemCodecFormat>& formats() {
    static const std::vector<SystemCodecFormat> all = EnumerateSystemCodecFormats();
    return all;
}

// The first two bytes of a format block, little-endian, are its wave format tag.
uint16_t tagOf(const QByteArray& f) {
    return static_cast<uint16_t>(uint8_t(f[0]) | uint8_t(f[1]) << 8);
}

// Matches both tag and display name; it returns null when the system offers no such format, which
// callers turn into failures.
const SystemCodecFormat* find(uint16_t tag, const QString& name) {
    for (const SystemCodecFormat& f : formats())
        if (tagOf(f.format) == tag && f.formatName == name)
            return &f;
    return nullptr;
}

// Builds a stereo 44100 Hz record with the given tag and cbSize, followed by extra bytes; cbSize
// states how many extra bytes should follow, so tests can make it disagree with what is appended.
QByteArray record(uint16_t tag, uint16_t cbSize, QByteArray extra = {}) {
    tWAVEFORMATEX w{tag, 2, 44100, 16000, 1, 0, cbSize};
    return QByteArray(reinterpret_cast<const char*>(&w), sizeof w) + extra;
}

// Every offered format must be a valid block that SetupForFormat accepts. The CD PCM entry must
// equal CdFormatBlock, and MPEG Layer 3, MPEG and ADPCM entries are expected alongside it.
TEST(SystemCodecFormats, OfferWorkingEncodersWithWaveTags) {
    ASSERT_FALSE(formats().empty());
    for (const SystemCodecFormat& f : formats()) {
        EXPECT_TRUE(IsValidFormatBlock(f.format)) << f.tagName.toStdString();
        EXPECT_TRUE(SetupForFormat(f.format).has_value())
            << f.tagName.toStdString() << " " << f.formatName.toStdString();
        EXPECT_FALSE(f.formatName.isEmpty());
    }
    const SystemCodecFormat* cd = find(1, QStringLiteral("44,100 Hz, 16 Bit, Stereo"));
    ASSERT_NE(cd, nullptr);
    EXPECT_TRUE(IsCdFormat(cd->format));
    EXPECT_EQ(cd->format, CdFormatBlock());
    EXPECT_NE(find(0x55, QStringLiteral("128 kbit/s, 44,100 Hz, Stereo")), nullptr);
    EXPECT_NE(find(0x50, QStringLiteral("192 kbit/s, 44,100 Hz, Stereo")), nullptr);
    EXPECT_NE(find(2, QStringLiteral("44,100 Hz, 4 Bit, Stereo")), nullptr);
}

// The container order is kept as returned: for CD PCM the first is the RIFF .wav. For tag 0x50 the
// first extra word chooses between .mp1, .mp2 and .mp3.
TEST(SystemCodecFormats, ContainersFollowTheFormatTag) {
    auto exts = [](const QByteArray& f) {
        QStringList out;
        for (const AcmContainer& c : ContainersForFormat(f))
            out << QString::fromLatin1(c.riff ? "riff" : "bare") + c.extension;
        return out;
    };
    EXPECT_EQ(exts(CdFormatBlock()), QStringList({"riff.wav", "bare.pcm", "bare.raw"}));
    EXPECT_EQ(exts(record(0x50, 2, QByteArray("\x01\x00", 2))),
              QStringList({"bare.mp1", "riff.wav"}));
    EXPECT_EQ(exts(record(0x50, 2, QByteArray("\x02\x00", 2))),
              QStringList({"bare.mp2", "riff.wav"}));
    EXPECT_EQ(exts(record(0x50, 2, QByteArray("\x04\x00", 2))),
              QStringList({"bare.mp3", "riff.wav"}));
    EXPECT_EQ(exts(record(0x55, 0)), QStringList({"bare.mp3", "riff.wav"}));
    EXPECT_EQ(exts(record(0x11, 0)), QStringList({"riff.wav", "bare.raw"}));
}

// Seventeen bytes is shorter than the 18-byte record, and cbSize 12 without its 12 extra bytes is
// refused; the 0x7777 tag has no encoder, and zero channels cannot be set up.
TEST(SystemCodecFormats, MalformedRecordsAreRefused) {
    EXPECT_FALSE(IsValidFormatBlock(QByteArray(17, '\0')));
    EXPECT_FALSE(IsValidFormatBlock(record(0x55, 12))) << "extra bytes missing";
    EXPECT_TRUE(IsValidFormatBlock(record(0x55, 12, QByteArray(12, '\0'))));
    EXPECT_FALSE(SetupForFormat(record(0x7777, 0)).has_value()) << "no such encoder";
    tWAVEFORMATEX zeroChannels{1, 0, 44100, 0, 0, 16, 0};
    EXPECT_FALSE(SetupForFormat(QByteArray(reinterpret_cast<const char*>(&zeroChannels), 18)));
}

// Each test gets a fresh settings file in a temporary folder, and the host is wired to this codecs
// object so that kAcmEncoderIndex reaches it.
class SystemCodecsTest : public ::testing::Test {
protected:
    void SetUp() override {
        settingsPath = test::MakeTempFolder(QStringLiteral("cfg")) + "settings.conf";
        settings = std::make_unique<TSettings>(settingsPath);
        host.SetSystemCodecs(&codecs);
    }

    // Encodes one second of the test signal with the chosen format through the host.
    QString encode(const SystemCodecFormat& f, int* rc) {
        // ChooseAcmFormat also stores the choice in the settings, as the restore test shows.
        EXPECT_TRUE(codecs.ChooseAcmFormat(*settings, f));
        folder = test::MakeTempFolder(QStringLiteral("acm"));
        const QString base = folder + "track";
        // The source wave is written under the base name with no extension, and the encoded file's
        // path comes back through output.
        test::WriteCdWave(base, pcm);
        QString output;
        *rc = host.EncodeWaveFile(kAcmEncoderIndex, base, 0, 0, 0, {}, 0, false, &output, false,
                                  nullptr);
        return output;
    }

    QString settingsPath;
    std::unique_ptr<TSettings> settings;
    SystemCodecs codecs;
    EncoderHost host;
    QString folder;
    const std::vector<int16_t> pcm = test::TestSignal(44100);
};

// With nothing saved, Format falls back to the CD block; its file format is .wav with tagging 1,
// and the count reports three containers.
TEST_F(SystemCodecsTest, NothingSavedMeansTheCdFormatNotChosen) {
    codecs.LoadAcmFormat(*settings);
    EXPECT_FALSE(codecs.IsAcmFormatChosen());
    EXPECT_EQ(codecs.Format(), CdFormatBlock());
    int count = 0;
    const FileFormatInfo ff = codecs.GetAcmFileFormat(&count);
    EXPECT_STREQ(ff.extension, ".wav");
    EXPECT_EQ(ff.tagging, 1);
    EXPECT_EQ(count, 3);
}

// Sync writes the settings out before a second TSettings reads the same file; the restored object
// must give back both names, the block and the .mp3 container.
TEST_F(SystemCodecsTest, AChoiceIsSavedAndRestored) {
    const SystemCodecFormat* mp3 = find(0x55, QStringLiteral("128 kbit/s, 44,100 Hz, Stereo"));
    ASSERT_NE(mp3, nullptr);
    ASSERT_TRUE(codecs.ChooseAcmFormat(*settings, *mp3));
    settings->Sync();
    TSettings reopened(settingsPath);
    SystemCodecs restored;
    restored.LoadAcmFormat(reopened);
    QString tag, name;
    EXPECT_TRUE(restored.GetAcmFormatNames(&tag, &name));
    EXPECT_EQ(tag, mp3->tagName);
    EXPECT_EQ(name, mp3->formatName);
    EXPECT_EQ(restored.Format(), mp3->format);
    EXPECT_EQ(reopened.Read(codes::AcmFormatSize), mp3->format.size());
    EXPECT_STREQ(restored.GetAcmFileFormat(nullptr).extension, ".mp3");
}

// A saved choice counts only with both names non-empty and a valid block. An invalid block also
// falls back to the CD format, while the empty-name block is valid yet still not chosen; one
// codecs object is reloaded for every case.
TEST_F(SystemCodecsTest, ABadOrUnnamedSavedFormatCountsAsNotChosen) {
    struct Case {
        QByteArray block;
        QString tag, name;
        bool chosen;
    };
    const Case cases[] = {
        {record(0x55, 12, QByteArray(12, '\0')), "MP3", "", false},
        {record(0x55, 12, QByteArray(12, '\0')), "", "128 kbit/s", false},
        {record(0x55, 40), "MP3", "128 kbit/s", false}, // cbSize runs past the record
        {QByteArray(5, 'x'), "MP3", "128 kbit/s", false},
        {record(0x55, 12, QByteArray(12, '\0')), "MP3", "128 kbit/s", true},
    };
    for (const Case& c : cases) {
        settings->Write(codes::AcmFormat, c.block);
        settings->Write(codes::AcmFormatSize, static_cast<int32_t>(c.block.size()));
        settings->Write(codes::AcmTagName, c.tag);
        settings->Write(codes::AcmFormatName, c.name);
        codecs.LoadAcmFormat(*settings);
        EXPECT_EQ(codecs.IsAcmFormatChosen(), c.chosen) << c.block.toHex().toStdString();
        if (!IsValidFormatBlock(c.block)) {
            EXPECT_EQ(codecs.Format(), CdFormatBlock());
        }
    }
}

// For CD PCM nothing is encoded: the temporary wave "track" is moved to track.wav with identical
// bytes, and progress reports only 0 and 100.
TEST_F(SystemCodecsTest, TheCdFormatMovesTheTemporaryWaveIntoPlace) {
    const SystemCodecFormat* cd = find(1, QStringLiteral("44,100 Hz, 16 Bit, Stereo"));
    ASSERT_NE(cd, nullptr);
    ASSERT_TRUE(codecs.ChooseAcmFormat(*settings, *cd));
    folder = test::MakeTempFolder(QStringLiteral("move"));
    test::WriteCdWave(folder + "track", pcm);
    const QByteArray before = test::ReadFileBytes(folder + "track");
    std::vector<float> steps;
    QString output;
    EXPECT_EQ(host.EncodeWaveFile(
                  kAcmEncoderIndex, folder + "track", 0, 0, 0,
                  [&](float p, intptr_t) {
                      steps.push_back(p);
                      return true;
                  },
                  0, false, &output, false, nullptr),
              0);
    EXPECT_EQ(output, folder + "track.wav");
    EXPECT_EQ(test::ReadFileBytes(output), before);
    EXPECT_FALSE(QFile::exists(folder + "track"));
    EXPECT_EQ(steps, (std::vector<float>{0.0f, 100.0f}));
}

// The system codecs have only the plain open: an open with tags is refused, and a
// whole-file encode leaves the request's tags out rather than failing the track.
TEST_F(SystemCodecsTest, TagsInTheRequestAreLeftOutOfTheEncode) {
    ASSERT_TRUE(
        codecs.ChooseAcmFormat(*settings, *find(2, QStringLiteral("44,100 Hz, 4 Bit, Stereo"))));
    CSongInfo song;
    song.title = QStringLiteral("Quiet");
    const EncoderTags handOvers[] = {NoTagHandOver{}, SongFields{song},
                                     Id3v2Block{QByteArray("ID3-block-bytes")}};
    QByteArray untagged;
    for (const EncoderTags& tags : handOvers) {
        folder = test::MakeTempFolder(QStringLiteral("acmtags"));
        test::WriteCdWave(folder + "track", pcm);
        EncodeRequest request;
        request.encoderIndex = kAcmEncoderIndex;
        request.basePath = folder + "track";
        request.tags = tags;
        EncoderHandle h = nullptr;
        EXPECT_EQ(host.OpenEncoder(request, &h),
                  std::holds_alternative<NoTagHandOver>(tags) ? ACD_OK : ACD_INVALID_PARAMETERS);
        // Closing with finish false keeps the successful open from leaving a file behind, which
        // the listing below relies on.
        host.CloseEncoder(kAcmEncoderIndex, false, nullptr, h);
        QString output;
        ASSERT_EQ(host.EncodeWaveFile(request, &output), 0);
        const QByteArray bytes = test::ReadFileBytes(output);
        if (untagged.isEmpty())
            untagged = bytes;
        EXPECT_EQ(bytes, untagged);
        // Only track.wav may remain: the source wave is gone and no other file is left.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"track.wav"});
    }
}

// The 128 kbit/s Layer 3 choice ends up as a bare .mp3 with no RIFF header. Decoding must find
// mp3float, give about a second of frames and, once aligned, reach an SNR above 20 dB.
TEST_F(SystemCodecsTest, MpegLayer3IsABareStream) {
    int rc = -1;
    const QString out = encode(*find(0x55, QStringLiteral("128 kbit/s, 44,100 Hz, Stereo")), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out, folder + "track.mp3");
    EXPECT_FALSE(test::ReadFileBytes(out).startsWith("RIFF"));
    const test::DecodedAudio d = test::DecodeAudioFile(out);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.codec, QStringLiteral("mp3float"));
    EXPECT_NEAR(static_cast<double>(d.Frames()), 44100.0, 3000.0);
    EXPECT_GT(test::AlignedSnr(pcm, d.samples), 20.0);
}

// Only the 0x50 MPEG case comes out bare. The rest are RIFF files whose decoded codec, rate and
// channels match the format, with a frame count within 5 % of one second; a single file, counting
// hidden ones, must remain.
TEST_F(SystemCodecsTest, OtherCodecsWriteARiffWaveTheDecoderReads) {
    struct Case {
        uint16_t tag;
        const char* name;
        const char* codec;
        int rate, channels;
    };
    const Case cases[] = {
        {2, "44,100 Hz, 4 Bit, Stereo", "adpcm_ms", 44100, 2},
        {1, "22,050 Hz, 8 Bit, Mono", "pcm_u8", 22050, 1},
        {0x50, "192 kbit/s, 48,000 Hz, Stereo", "mp2", 48000, 2},
    };
    for (const Case& c : cases) {
        const SystemCodecFormat* f = find(c.tag, QString::fromLatin1(c.name));
        ASSERT_NE(f, nullptr) << c.name;
        int rc = -1;
        const QString out = encode(*f, &rc);
        ASSERT_EQ(rc, 0) << c.name;
        const bool bare = c.tag == 0x50;
        EXPECT_EQ(test::ReadFileBytes(out).startsWith("RIFF"), !bare) << c.name;
        const test::DecodedAudio d = test::DecodeAudioFile(out);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.codec, QLatin1String(c.codec));
        EXPECT_EQ(d.sampleRate, c.rate);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_NEAR(static_cast<double>(d.Frames()), c.rate, c.rate * 0.05) << c.name;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.name;
    }
}

// A directory named x.wav makes the output uncreatable, giving ACD_FILE_CREATION_ERROR. The y
// encode is then abandoned with finish false, which must leave no file in the folder.
TEST_F(SystemCodecsTest, AnUncreatableOutputGives2AndAbandoningRemovesTheOutput) {
    ASSERT_TRUE(
        codecs.ChooseAcmFormat(*settings, *find(2, QStringLiteral("44,100 Hz, 4 Bit, Stereo"))));
    folder = test::MakeTempFolder(QStringLiteral("acmfail"));
    QDir().mkdir(folder + "x.wav");
    EncoderHandle h = nullptr;
    EXPECT_EQ(host.OpenEncoder(kAcmEncoderIndex, folder + "x", 0, 0, 0, &h),
              ACD_FILE_CREATION_ERROR);
    host.CloseEncoder(kAcmEncoderIndex, false, nullptr, h);
    ASSERT_EQ(host.OpenEncoder(kAcmEncoderIndex, folder + "y", 0, 0, 0, &h), 0);
    EXPECT_EQ(host.CompressBlock(kAcmEncoderIndex, pcm.data(), 40000, h, false), 0);
    EXPECT_EQ(host.CloseEncoder(kAcmEncoderIndex, false, nullptr, h), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 0);
}

// An existing track.wav must stay byte-identical whether the encode is abandoned or hits a write
// error. A write error shows in CompressBlock, and in CloseEncoder only when finishing; no other
// file, hidden or system, may remain.
TEST_F(SystemCodecsTest, AnOlderFileOfTheSameNameSurvivesAFailedOrAbandonedEncode) {
    struct Case {
        const char* what;
        bool writeError; // the disk fills up part-way
        bool finish;     // false: abandoned
    };
    const Case cases[] = {
        {"abandoned", false, false},
        {"write error, then abandoned", true, false},
        {"write error, then finished", true, true},
    };
    ASSERT_TRUE(
        codecs.ChooseAcmFormat(*settings, *find(1, QStringLiteral("44,100 Hz, 16 Bit, Stereo"))));
    const QByteArray older = "RIFF of an older rip that must survive";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder = test::MakeTempFolder(QStringLiteral("older"));
        {
            QFile f(folder + "track.wav");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(older), older.size());
        }
        EncoderHandle h = nullptr;
        ASSERT_EQ(host.OpenEncoder(kAcmEncoderIndex, folder + "track", 0, 0, 0, &h), 0);
        int compressed = -1, closed = -1;
        {
            // The 4096-byte size limit lives only inside this scope, so writes fail part-way while
            // reading back afterwards is unaffected.
            std::optional<test::FileSizeLimit> limit;
            if (c.writeError)
                limit.emplace(4096);
            const auto bytes = static_cast<uint32_t>(pcm.size() * sizeof(int16_t));
            compressed = host.CompressBlock(kAcmEncoderIndex, pcm.data(), bytes, h, false);
            closed = host.CloseEncoder(kAcmEncoderIndex, c.finish, nullptr, h);
        }
        EXPECT_EQ(compressed, c.writeError ? ACD_WRITE_ERROR : ACD_OK);
        EXPECT_EQ(closed, c.writeError && c.finish ? ACD_WRITE_ERROR : ACD_OK);
        EXPECT_EQ(test::ReadFileBytes(folder + "track.wav"), older);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"track.wav"});
    }
}

} // namespace
} // namespace vx
