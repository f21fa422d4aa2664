// Every encoder plug-in, loaded by the host from the program folder, encodes a
// synthesized 30-second track from a temporary WAV; FFmpeg decodes the result again.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "encode/encode_fixtures.h"
#include "encode/encoder_host.h"
#include "encode/wav_fixtures.h"
#include "libs/ffmpeg_decode.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// 30 s of CD audio: 1323000 frames.
constexpr size_t kFrames = 30 * 44100;

// Built once; it is both what each plug-in encodes and what each decoding is compared with.
const std::vector<int16_t>& signal() {
    static const std::vector<int16_t> pcm = test::TestSignal(kFrames);
    return pcm;
}

EncoderHost& host() {
    // Created once and never deleted, so the plug-ins stay loaded for the whole test program.
    static EncoderHost* h = [] {
        auto* made = new EncoderHost;
        made->LoadEncoderPlugins();
        return made;
    }();
    return *h;
}

// Position of <stem>.so among the loaded plug-ins, or -1 if absent; the host's calls take this
// index.
int indexOf(const char* stem) {
    const auto& names = host().LoadedNames();
    const auto it = std::find(names.begin(), names.end(), std::string(stem) + ".so");
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// A minimal ID3v2.3 tag with one title frame, as the tagging code hands it over.
QByteArray id3Block(const QByteArray& title) {
    // A TIT2 frame: a 10-byte header (id, 4-byte size, 2 flag bytes), then an encoding byte of 0
    // and the title.
    QByteArray frame = "TIT2" + QByteArray(4, '\0') + QByteArray(2, '\0') + '\0' + title;
    // The body is everything after the 10-byte header: for "Round trip" that is 1 + 10 = 11.
    const int body = static_cast<int>(frame.size()) - 10;
    frame[7] = static_cast<char>(body);
    // Tag header: ID3, version 3.0, no flags, then a 4-byte size for the frames that follow.
    QByteArray tag = "ID3" + QByteArray("\x03\x00\x00", 3) + QByteArray(4, '\0') + frame;
    // Only the last size byte is set. ID3v2 tag sizes use 7 bits per byte, so this holds while the
    // frame stays under 128 bytes (21 for "Round trip").
    tag[9] = static_cast<char>(frame.size());
    return tag;
}

// Field values that the tag tests look for again in the encoded files.
CSongInfo song() {
    CSongInfo s;
    s.title = QStringLiteral("Überlied");
    s.number = 7;
    s.artist = QStringLiteral("The Testers");
    s.album = QStringLiteral("Round Trips");
    s.year = QStringLiteral("2026");
    s.genre = QStringLiteral("Rock");
    s.comment = QStringLiteral("synthesized");
    return s;
}

// Encodes the test signal through the host with the tag path the plug-in offers.
QString encode(int index, int subformat, QString* folderOut = nullptr) {
    // Each call asks for a folder of its own; the file-count check below relies on it holding only
    // this encode's files.
    const QString folder = test::MakeTempFolder(QStringLiteral("rt"));
    if (folderOut)
        *folderOut = folder;
    const QString base = folder + QStringLiteral("track");
    // The WAV is written at base itself, with no extension; a successful encode must remove it.
    test::WriteCdWave(base, signal());
    QString output;
    float last = -1;
    // Keeps the last progress value reported.
    auto progress = [&](float p, intptr_t) {
        last = p;
        return true;
    };
    const uint32_t i = static_cast<uint32_t>(index);
    int rc;
    // The tag path is chosen in this order: an ID3 block where InitCompress2 exists, separate
    // fields where InitCompress3 exists, otherwise no tag.
    if (host().HasInitCompress2(i))
        rc = host().EncodeWaveFileWithTag(i, base, 0, subformat, 0, progress, 0, false, &output,
                                          id3Block("Round trip"), false, nullptr);
    else if (host().HasInitCompress3(i))
        rc = host().EncodeWaveFileWithFields(i, base, 0, subformat, 0, progress, 0, false, &output,
                                             song(), false, nullptr);
    else
        rc = host().EncodeWaveFile(i, base, 0, subformat, 0, progress, 0, false, &output, false,
                                   nullptr);
    EXPECT_EQ(rc, 0);
    // The final progress report must be exactly 100.
    EXPECT_FLOAT_EQ(last, 100.0f);
    EXPECT_FALSE(QFile::exists(base)) << "the temporary WAV is removed after success";
    // Nothing but the output (and for dual mono its partner) is left in the folder.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_LE(left.size(), 2) << left.join(", ").toStdString();
    return output;
}

enum class Length {
    Exact,          // the decoder gives back exactly the samples encoded
    ContainerExact, // the container states the exact length (this FFmpeg's MP4 decoding
                    // trims the end only to within a few samples)
    Near,           // no gapless information: encoder delay and padding remain
};

struct LossyCase {
    const char* stem;
    int subformat;
    const char* extension;
    const char* codec;
    int rate;
    Length length;
    double minSnr; // dB, measured with a margin below what the codec reaches
};

void PrintTo(const LossyCase& c, std::ostream* os) {
    *os << c.stem << " " << c.subformat;
}

class LossyRoundTrip : public ::testing::TestWithParam<LossyCase> {};

TEST_P(LossyRoundTrip, DecodesToTheRightLengthAndLevel) {
    const LossyCase& c = GetParam();
    const int index = indexOf(c.stem);
    ASSERT_GE(index, 0) << c.stem << " did not load";
    const QString output = encode(index, c.subformat);
    EXPECT_TRUE(output.endsWith(QLatin1String(c.extension))) << output.toStdString();
    const test::DecodedAudio decoded = test::DecodeAudioFile(output);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.codec, QLatin1String(c.codec));
    EXPECT_EQ(decoded.sampleRate, c.rate);
    ASSERT_EQ(decoded.channels, 2);
    // Expected frames at the decoded rate: 1323000 at 44100 Hz, and 1323000 × 48000 / 44100 =
    // 1440000 for the 48 kHz Opus case.
    const long expected = static_cast<long>(kFrames) * c.rate / 44100;
    if (c.length == Length::Exact) {
        EXPECT_EQ(static_cast<long>(decoded.Frames()), expected);
    } else {
        // Formats without an exact length may be off by up to 4096 frames.
        EXPECT_NEAR(static_cast<double>(decoded.Frames()), static_cast<double>(expected), 4096.0);
    }
    if (c.length == Length::ContainerExact) {
        EXPECT_EQ(decoded.containerFrames, expected);
    }
    // Compare at CD rate.
    const test::DecodedAudio atCdRate =
        c.rate == 44100 ? decoded : test::DecodeAudioFile(output, 44100);
    int lag = 0;
    // AlignedSnr gets a 4096 limit and reports the lag it used along with the SNR; gapless kinds
    // must give lag 0.
    const double snr = test::AlignedSnr(signal(), atCdRate.samples, 4096, &lag);
    std::printf("%-12s sub %2d: %zu frames, lag %d, SNR %.1f dB\n", c.stem, c.subformat,
                decoded.Frames(), lag, snr);
    // Stored in gtest's XML output as well as printed.
    RecordProperty("snr_db", std::to_string(snr));
    EXPECT_GE(snr, c.minSnr);
    if (c.length != Length::Near) {
        EXPECT_EQ(lag, 0) << "a gapless format starts exactly with the first sample";
    }
}

// xa_adpcmwav appears twice, with subformats that give different codecs, and Opus is the only case
// not decoded at 44.1 kHz.
INSTANTIATE_TEST_SUITE_P(
    Plugins, LossyRoundTrip,
    ::testing::Values(
        LossyCase{"xa_mp3", 2, ".mp3", "mp3float", 44100, Length::Exact, 40.0},
        LossyCase{"xa_fhgmp3", 0, ".mp3", "mp3float", 44100, Length::Near, 15.0},
        LossyCase{"xa_mpeg4", 1, ".mp4", "aac", 44100, Length::ContainerExact, 33.0},
        LossyCase{"xa_m4audio", 1, ".m4a", "aac", 44100, Length::ContainerExact, 33.0},
        LossyCase{"xa_aacraw", 1, ".aac", "aac", 44100, Length::Near, 33.0},
        LossyCase{"xa_winmedia8", 2, ".wma", "wmav1", 44100, Length::Near, 42.0},
        LossyCase{"xa_winmedia9", 2, ".wma", "wmav2", 44100, Length::Near, 42.0},
        LossyCase{"xa_vorbis", 5, ".ogg", "vorbis", 44100, Length::Exact, 35.0},
        LossyCase{"xa_adpcmwav", 0, ".wav", "adpcm_ima_wav", 44100, Length::Near, 34.0},
        LossyCase{"xa_adpcmwav", 3, ".wav", "adpcm_ms", 44100, Length::Near, 33.0},
        LossyCase{"xa_fhgwav", 2, ".wav", "mp3float", 44100, Length::Near, 26.0},
        LossyCase{"xa_opus", 2, ".opus", "opus", 48000, Length::Exact, 34.0}),
    [](const auto& info) {
        // Test names join stem and subformat, for example xa_adpcmwav_3.
        return std::string(info.param.stem) + "_" + std::to_string(info.param.subformat);
    });

struct LosslessCase {
    const char* stem;
    int subformat;
    const char* extension;
};

void PrintTo(const LosslessCase& c, std::ostream* os) {
    *os << c.stem << " " << c.subformat;
}

class LosslessRoundTrip : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessRoundTrip, DecodesToTheSameSamples) {
    const LosslessCase& c = GetParam();
    const int index = indexOf(c.stem);
    ASSERT_GE(index, 0) << c.stem << " did not load";
    const QString output = encode(index, c.subformat);
    EXPECT_TRUE(output.endsWith(QLatin1String(c.extension))) << output.toStdString();
    const test::DecodedAudio decoded = test::DecodeAudioFile(output);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.sampleRate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_TRUE(decoded.samples == signal()) << "frames: " << decoded.Frames();
    // A CD-format WAV must be exactly 44 + 1323000 × 4 = 5292044 bytes.
    if (c.stem == std::string("xa_pcmwav") && c.subformat == 0) {
        // CD-format WAV: the classic 44-byte header and nothing else.
        EXPECT_EQ(QFileInfo(output).size(), 44 + static_cast<qint64>(kFrames) * 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, LosslessRoundTrip,
                         ::testing::Values(LosslessCase{"xa_pcmwav", 0, ".wav"},
                                           LosslessCase{"xa_pcmwav", 2, ".wav"},
                                           LosslessCase{"xa_aifffile", 0, ".aiff"},
                                           LosslessCase{"xa_aifffile", 2, ".aiff"},
                                           LosslessCase{"xa_flacenc", 5, ".flac"},
                                           LosslessCase{"xa_flacenc", 8, ".flac"}),
                         [](const auto& info) {
                             return std::string(info.param.stem) + "_" +
                                    std::to_string(info.param.subformat);
                         });

TEST(DualMono, WritesEachChannelAsItsOwnMonoFile) {
    const int index = indexOf("xa_dualmono");
    ASSERT_GE(index, 0);
    QString folder;
    const QString output = encode(index, 0, &folder);
    // The reported output is the left file; the right file must sit beside it.
    EXPECT_EQ(output, folder + "track.L.wav");
    const test::DecodedAudio left = test::DecodeAudioFile(folder + "track.L.wav");
    const test::DecodedAudio right = test::DecodeAudioFile(folder + "track.R.wav");
    ASSERT_TRUE(left.ok && right.ok);
    ASSERT_EQ(left.channels, 1);
    ASSERT_EQ(right.channels, 1);
    ASSERT_EQ(left.Frames(), kFrames);
    ASSERT_EQ(right.Frames(), kFrames);
    for (size_t i = 0; i < kFrames; ++i) {
        // The left and right files must hold the even and odd interleaved source samples.
        ASSERT_EQ(left.samples[i], signal()[i * 2]) << i;
        ASSERT_EQ(right.samples[i], signal()[i * 2 + 1]) << i;
    }
}

TEST(SoundCard, PlaysExactlyWhatItReceives) {
    const int index = indexOf("xa_sndcard");
    ASSERT_GE(index, 0);
    EXPECT_EQ(host().EncoderName(static_cast<uint32_t>(index)),
              QStringLiteral("-> Play via Soundcard"));
    const QString capture = test::MakeTempFolder(QStringLiteral("snd")) + "played.pcm";
    // Set before encoding; only the capture variable is cleared afterwards, while the other two
    // stay set for the rest of the process.
    setenv("VEXCORD_AUDIO_OUT", "null", 1);
    setenv("VEXCORD_NULL_AUDIO_PACE", "0", 1);
    setenv("VEXCORD_NULL_AUDIO_CAPTURE", capture.toUtf8().constData(), 1);
    const QString output = encode(index, 0);
    unsetenv("VEXCORD_NULL_AUDIO_CAPTURE");
    // An empty output path: the sound card writes no file.
    EXPECT_TRUE(output.isEmpty()) << "no file is written";
    QFile played(capture);
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    const QByteArray bytes = played.readAll();
    // The captured bytes must equal the whole interleaved source, 5292000 bytes.
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(signal().data()),
                                static_cast<qsizetype>(signal().size() * 2)));
}

TEST(Tags, FieldsBecomeTheContainersOwnTags) {
    // Each of these must offer InitCompress3; each encodes 88200 samples, one second of stereo.
    for (const char* stem : {"xa_vorbis", "xa_flacenc", "xa_opus", "xa_mpeg4", "xa_m4audio",
                             "xa_winmedia9", "xa_aifffile"}) {
        const int index = indexOf(stem);
        ASSERT_GE(index, 0) << stem;
        ASSERT_TRUE(host().HasInitCompress3(static_cast<uint32_t>(index))) << stem;
        const QString folder = test::MakeTempFolder(QStringLiteral("tag"));
        test::WriteCdWave(folder + "t",
                          std::vector<int16_t>(signal().begin(), signal().begin() + 88200));
        QString output;
        // Subformat 0 and no progress callback.
        ASSERT_EQ(host().EncodeWaveFileWithFields(static_cast<uint32_t>(index), folder + "t", 0, 0,
                                                  0, {}, 0, false, &output, song(), false, nullptr),
                  0)
            << stem;
        QMap<QString, QString> tags;
        for (const auto& [k, v] : test::ReadMetadata(output))
            tags.insert(k, v);
        EXPECT_EQ(tags.value("title"), QStringLiteral("Überlied")) << stem;
        EXPECT_EQ(tags.value("artist"), QStringLiteral("The Testers")) << stem;
        EXPECT_EQ(tags.value("album"), QStringLiteral("Round Trips")) << stem;
        // Only the leading digit of the track is checked.
        EXPECT_TRUE(tags.value("track").startsWith('7')) << stem;
    }
}

TEST(Tags, ABlockGoesInFrontOfTheMp3Audio) {
    const int index = indexOf("xa_mp3");
    ASSERT_GE(index, 0);
    const QString folder = test::MakeTempFolder(QStringLiteral("id3"));
    test::WriteCdWave(folder + "t",
                      std::vector<int16_t>(signal().begin(), signal().begin() + 88200));
    QString output;
    const QByteArray block = id3Block("Block title");
    ASSERT_EQ(host().EncodeWaveFileWithTag(static_cast<uint32_t>(index), folder + "t", 0, 0, 0, {},
                                           0, false, &output, block, false, nullptr),
              0);
    QFile f(output);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file must begin with the exact block bytes.
    EXPECT_TRUE(bytes.startsWith(block));
    // The LAME information frame follows the tag.
    const QByteArray firstFrame = bytes.mid(block.size(), 200);
    // The first 200 bytes after the tag must contain a Xing or Info header.
    EXPECT_TRUE(firstFrame.contains("Xing") || firstFrame.contains("Info"));
    QMap<QString, QString> tags;
    for (const auto& [k, v] : test::ReadMetadata(output))
        tags.insert(k, v);
    EXPECT_EQ(tags.value("title"), QStringLiteral("Block title"));
}

TEST(Outputs, AnOlderFileSurvivesAnAbandonedEncodeAndAFinishedOneTakesItsMode) {
    // One plug-in of each way of writing: the shared sink (MP3, CD-format WAV), FFmpeg,
    // libFLAC and libopusenc opening the temporary file by name.
    const struct {
        const char* stem;
        const char* extension;
    } cases[] = {{"xa_mp3", ".mp3"},
                 {"xa_pcmwav", ".wav"},
                 {"xa_aifffile", ".aiff"},
                 {"xa_flacenc", ".flac"},
                 {"xa_opus", ".opus"}};
    const QByteArray older = "an older file under the same name";
    // The older file's mode, which the file must still carry after both the abandoned and the
    // finished encode.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    // One second of 16-bit stereo: 176400 bytes.
    const auto bytes = static_cast<uint32_t>(44100 * 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const int index = indexOf(c.stem);
        ASSERT_GE(index, 0);
        const auto i = static_cast<uint32_t>(index);
        const QString folder = test::MakeTempFolder(QStringLiteral("older"));
        const QString output = folder + "track" + c.extension;
        {
            QFile f(output);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(older), older.size());
        }
        ASSERT_TRUE(QFile::setPermissions(output, mode));
        // Abandons first and then finishes against the same older file: the older bytes must
        // survive the first pass and be replaced by the second.
        for (const bool finish : {false, true}) {
            EncoderHandle h = nullptr;
            ASSERT_EQ(host().OpenEncoder(i, folder + "track", 0, 0, 0, &h), 0);
            ASSERT_EQ(host().CompressBlock(i, signal().data(), bytes, h, false), 0);
            ASSERT_EQ(host().CloseEncoder(i, finish, nullptr, h), 0);
            // Only the final file name remains, with no temporary file left after either outcome.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{"track" + QString::fromLatin1(c.extension)});
            EXPECT_EQ(test::ReadFileBytes(output) == older, !finish);
            // The permission bits must still equal the older file's mode after either outcome.
            EXPECT_EQ(QFile::permissions(output) & 0xF0FF, mode);
        }
    }
}

} // namespace
} // namespace vx
