// Whole-file encoding: result codes, clean-ups and the silence filter on the way.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "encode/encode_fixtures.h"
#include "encode/encoder_host.h"
#include "encode/wav_fixtures.h"
#include "libs/ffmpeg_decode.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// Host with the plain test plug-in (index 0: writes <base>.pcm) and the real FLAC
// plug-in (index 1).
EncoderHost& host() {
    // Built once and shared by every test in this file. The plug-ins are copied into a fresh temp
    // folder under table file names, and the host is kept for the whole run.
    static EncoderHost* h = [] {
        const QString folder = test::MakeTempFolder(QStringLiteral("plugins"));
        // The plain test plug-in stands under the first table name and the FLAC one under its own,
        // so loading gives them indices 0 and 1, as the first test asserts.
        QFile::copy(QStringLiteral(VEXCORD_TEST_PLUGIN_DIR "/tp_good.so"), folder + "xa_mp3.so");
        QFile::copy(test::ProgramFolderPath() + "xa_flacenc.so", folder + "xa_flacenc.so");
        auto* made = new EncoderHost;
        made->LoadEncoderPlugins(folder.toStdString(), false);
        return made;
    }();
    return *h;
}

constexpr uint32_t kPlain = 0, kFlac = 1;

struct Source {
    QString folder;
    QString base;
};

// The WAV is written at <folder>track with no extension, so base is both the source file and the
// stem the plug-in appends its extension to.
Source source(const std::vector<int16_t>& pcm) {
    Source s;
    s.folder = test::MakeTempFolder(QStringLiteral("ewf"));
    s.base = s.folder + "track";
    test::WriteCdWave(s.base, pcm);
    return s;
}

QStringList filesIn(const QString& folder) {
    // Hidden files and folders are listed too, so any leftover partial output makes the folder
    // comparisons fail.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(EncodeWaveFile, EncodesInBlocksReportsProgressAndRemovesTheSource) {
    ASSERT_EQ(host().GetEncoderTable(nullptr), 2);
    // 20000 frames of 4 bytes each give 80000 bytes, which is fed in blocks of at most 32768
    // bytes, so there are three progress reports.
    const auto pcm = test::TestSignal(20000); // 80000 bytes: blocks of 32768, 32768, 14464
    const Source s = source(pcm);
    std::vector<float> steps;
    QString output;
    // The value 42 passed after the callback comes back as the callback's second argument on every
    // call.
    const int rc = host().EncodeWaveFile(
        kPlain, s.base, 0, 0, 0,
        [&](float p, intptr_t v) {
            EXPECT_EQ(v, 42);
            steps.push_back(p);
            return true;
        },
        42, false, &output, false, nullptr);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(output, s.base + ".pcm");
    EXPECT_EQ(test::ReadFileBytes(output), test::Pcm(pcm));
    ASSERT_EQ(steps.size(), 3u);
    // The first report is the share done after one block: 32768 / 80000 * 100 = 40.96.
    EXPECT_NEAR(steps[0], 32768.0f / 80000 * 100, 1e-3);
    EXPECT_FLOAT_EQ(steps[2], 100.0f);
    EXPECT_FALSE(QFile::exists(s.base));
}

TEST(EncodeWaveFile, CancelThroughProgressGives9AndLeavesNoOutput) {
    // The callback returns true once and false on its second call, which cancels. No output
    // remains either way, and the source is kept only when deleteSource is false.
    for (const bool deleteSource : {false, true}) {
        const Source s = source(test::TestSignal(44100));
        QString output;
        int calls = 0;
        const int rc = host().EncodeWaveFile(
            kFlac, s.base, 0, 5, 0, [&](float, intptr_t) { return ++calls < 2; }, 0, deleteSource,
            &output, false, nullptr);
        EXPECT_EQ(rc, ACD_CANCELLED);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(filesIn(s.folder), deleteSource ? QStringList() : QStringList{"track"});
    }
}

// A cancelled encode is no success: the job would count the track as extracted.
TEST(EncodeWaveFile, TheJobsCancelFlagStopsAsCancelledWithNoOutput) {
    const Source s = source(test::TestSignal(44100));
    std::atomic<bool> cancel{true};
    QString output;
    // The flag is already set before the call, so the encode stops as cancelled even with no
    // progress callback.
    EXPECT_EQ(host().EncodeWaveFile(kFlac, s.base, 0, 5, 0, {}, 0, false, &output, false, &cancel),
              ACD_CANCELLED);
    EXPECT_EQ(filesIn(s.folder), QStringList{"track"});
}

TEST(EncodeWaveFile, SourceFailuresMapToTheirCodes) {
    struct Case {
        const char* name;
        QByteArray bytes; // empty: no file at all
        int expected;
    };
    const tWAVEFORMATEX cd = CdAudioFormat();
    const QByteArray fmt = test::Chunk("fmt ", test::FormatBody(cd));
    // A missing file is an open error. A file that opens but holds no usable audio (empty data,
    // not RIFF, no fmt chunk) is an encoder error.
    const Case cases[] = {
        {"missing", {}, ACD_SOURCE_OPEN_ERROR},
        {"empty data chunk", test::Riff(fmt + test::Chunk("data", {})), ACD_ENCODER_ERROR},
        {"not a wave file", QByteArray("just some text, not audio"), ACD_ENCODER_ERROR},
        {"no fmt chunk", test::Riff(test::Chunk("data", QByteArray(64, 'x'))), ACD_ENCODER_ERROR},
    };
    for (const Case& c : cases) {
        for (const bool deleteSource : {false, true}) {
            const QString folder = test::MakeTempFolder(QStringLiteral("bad"));
            if (!c.bytes.isEmpty())
                test::WriteFileBytes(folder + "track", c.bytes);
            QString output;
            EXPECT_EQ(host().EncodeWaveFile(kFlac, folder + "track", 0, 0, 0, {}, 0, deleteSource,
                                            &output, false, nullptr),
                      c.expected)
                << c.name;
            // After any failure, the source survives only if it existed and deleteSource was
            // false.
            const bool kept = !c.bytes.isEmpty() && !deleteSource;
            EXPECT_EQ(filesIn(folder), kept ? QStringList{"track"} : QStringList()) << c.name;
        }
    }
}

TEST(EncodeWaveFile, AnUncreatableOutputGives2AndKeepsTheSource) {
    const Source s = source(test::TestSignal(4410));
    // A folder holds the output's name.
    ASSERT_TRUE(QDir().mkdir(s.base + ".flac"));
    ASSERT_TRUE(QDir().mkdir(s.base + ".pcm"));
    for (const uint32_t index : {kPlain, kFlac}) {
        QString output;
        EXPECT_EQ(
            host().EncodeWaveFile(index, s.base, 0, 0, 0, {}, 0, false, &output, false, nullptr),
            ACD_FILE_CREATION_ERROR);
        EXPECT_TRUE(QFile::exists(s.base));
    }
    // Three entries remain: the source and the two blocking directories, with no partial output.
    EXPECT_EQ(filesIn(s.folder).size(), 3);
}

TEST(EncodeWaveFile, AnEncoderWriteErrorAbandonsTheOutput) {
    const Source s = source(test::TestSignal(4410));
    QString output;
    // With 1 in the fourth argument, the plain test plug-in reports ACD_WRITE_ERROR. The partial
    // output is removed and the source stays.
    EXPECT_EQ(host().EncodeWaveFile(kPlain, s.base, 0, 1, 0, {}, 0, false, &output, false, nullptr),
              ACD_WRITE_ERROR);
    EXPECT_EQ(filesIn(s.folder), QStringList{"track"});
}

TEST(EncodeWaveFile, InvalidSelectionsGive1) {
    const Source s = source(test::TestSignal(4410));
    QString output;
    // 99 in the fourth argument and encoder index 7 (beyond the two loaded) are both rejected
    // before anything is written.
    EXPECT_EQ(host().EncodeWaveFile(kFlac, s.base, 0, 99, 0, {}, 0, false, &output, false, nullptr),
              ACD_INVALID_PARAMETERS);
    EXPECT_EQ(host().EncodeWaveFile(7, s.base, 0, 0, 0, {}, 0, false, &output, false, nullptr),
              ACD_INVALID_PARAMETERS);
    EXPECT_EQ(host().EncodeWaveFileWithFields(kPlain, s.base, 0, 0, 0, {}, 0, false, &output, {},
                                              false, nullptr),
              ACD_INVALID_PARAMETERS)
        << "the plug-in takes no tag fields";
    EXPECT_TRUE(QFile::exists(s.base));
}

TEST(EncodeWaveFile, CreatesTheFoldersAlongTheBasePath) {
    const QString folder = test::MakeTempFolder(QStringLiteral("deep"));
    // The source lies where the output goes: the folders exist already for it, but the
    // host must not fail when they do.
    const QString base = folder + "Artist/Album/01 Title";
    QDir().mkpath(folder + "Artist/Album");
    test::WriteCdWave(base, test::TestSignal(4410));
    QString output;
    EXPECT_EQ(host().EncodeWaveFile(kFlac, base, 0, 0, 0, {}, 0, false, &output, false, nullptr),
              0);
    // The output is the base path plus the FLAC plug-in's extension, inside the nested folder.
    EXPECT_EQ(output, base + ".flac");
}

TEST(EncodeWaveFile, TheTagBlockGoesToThePlugin) {
    const Source s = source(test::TestSignal(100));
    QString output;
    const QByteArray tag = "ID3-block-bytes";
    ASSERT_EQ(host().EncodeWaveFileWithTag(kPlain, s.base, 0, 0, 0, {}, 0, false, &output, tag,
                                           false, nullptr),
              0);
    // The plain plug-in writes the tag block ahead of the PCM, so the file starts with it.
    EXPECT_TRUE(test::ReadFileBytes(output).startsWith(tag));
}

// The record's tag hand-over goes to the plug-in's matching entry, the same way for an open
// and for a whole-file encode; one the plug-in has no entry for fails before any output.
TEST(EncodeRequest, EachTagHandOverReachesTheSameEntryInOpenAndWholeFile) {
    CSongInfo song;
    song.title = QStringLiteral("Quiet");
    song.number = 3;
    song.album = QStringLiteral("Test Album");
    const QByteArray block = "ID3-block-bytes";
    // Besides no hand-over, each plug-in accepts exactly one kind: the plain one an ID3v2 block,
    // the FLAC one song fields. The other kind gives ACD_INVALID_PARAMETERS.
    const struct {
        const char* name;
        uint32_t encoder;
        EncoderTags tags;
        int expected;
    } rows[] = {
        {"plain, nothing", kPlain, NoTagHandOver{}, ACD_OK},
        {"plain, block", kPlain, Id3v2Block{block}, ACD_OK},
        {"plain, fields", kPlain, SongFields{song}, ACD_INVALID_PARAMETERS},
        {"flac, nothing", kFlac, NoTagHandOver{}, ACD_OK},
        {"flac, block", kFlac, Id3v2Block{block}, ACD_INVALID_PARAMETERS},
        {"flac, fields", kFlac, SongFields{song}, ACD_OK},
    };
    const auto pcm = test::TestSignal(4410);
    for (const auto& row : rows) {
        for (const bool wholeFile : {false, true}) {
            const std::string what =
                std::string(row.name) + (wholeFile ? ", whole file" : ", open");
            const Source s = source(pcm);
            EncodeRequest request;
            request.encoderIndex = row.encoder;
            request.basePath = s.base;
            request.tags = row.tags;
            QString output;
            int rc;
            // The whole-file path is one call. The open path runs OpenEncoder, a single
            // CompressBlock with all the PCM, and CloseEncoder by hand, only when the open
            // succeeded.
            if (wholeFile) {
                rc = host().EncodeWaveFile(request, &output);
            } else {
                EncoderHandle h = nullptr;
                rc = host().OpenEncoder(request, &h);
                if (rc == ACD_OK) {
                    ASSERT_EQ(host().CompressBlock(row.encoder, pcm.data(),
                                                   static_cast<uint32_t>(pcm.size() * 2), h, false),
                              0)
                        << what;
                    ASSERT_EQ(host().CloseEncoder(row.encoder, true, &output, h), 0) << what;
                }
            }
            // The return code is checked after either path, so a failing open and a failing
            // whole-file call must give the same code.
            ASSERT_EQ(rc, row.expected) << what;
            if (rc != ACD_OK) {
                EXPECT_EQ(filesIn(s.folder), QStringList{"track"}) << what;
                continue;
            }
            if (row.encoder == kPlain) {
                // The plain output is the block, if one was given, followed by the raw PCM; song
                // fields never reach here because they fail.
                const QByteArray front = std::holds_alternative<Id3v2Block>(row.tags) ? block : "";
                EXPECT_EQ(test::ReadFileBytes(output), front + test::Pcm(pcm)) << what;
                continue;
            }
            QString title;
            // For FLAC, the title read back from the file's metadata shows whether the song fields
            // reached the plug-in.
            for (const auto& [key, value] : test::ReadMetadata(output))
                if (key == QLatin1String("title"))
                    title = value;
            EXPECT_EQ(title, std::holds_alternative<SongFields>(row.tags) ? song.title : QString())
                << what;
        }
    }
}

TEST(CompressBlock, StripSilenceDropsTheEdges) {
    // 1000 silent frames, 10 loud, 3000 quiet (within the threshold), 10 loud, 500 silent,
    // all in one block: the quiet middle passes as it is.
    std::vector<int16_t> pcm;
    // add appends frames * 2 samples, giving both channels the same value.
    auto add = [&](size_t frames, int16_t value) { pcm.insert(pcm.end(), frames * 2, value); };
    add(1000, 0);
    add(10, 5000);
    add(3000, 40);
    add(10, -5000);
    add(500, 3);
    const Source s = source(pcm);
    QString output;
    // The true before nullptr turns on strip silence.
    ASSERT_EQ(host().EncodeWaveFile(kPlain, s.base, 0, 0, 0, {}, 0, false, &output, true, nullptr),
              0);
    const QByteArray out = test::ReadFileBytes(output);
    // The leading 1000 and trailing 500 silent frames are dropped. The 10 loud frames (20 samples)
    // at each side and the 3000 quiet frames (6000 samples) between them are kept unchanged.
    std::vector<int16_t> expected;
    expected.insert(expected.end(), 20, 5000);
    expected.insert(expected.end(), 6000, 40);
    expected.insert(expected.end(), 20, -5000);
    EXPECT_EQ(out, test::Pcm(expected));
}

TEST(CompressBlock, SilenceHeldBackAtABlockEndIsSentAsZerosWhenSoundFollows) {
    // Sound, 5000 quiet frames (20000 bytes) ending one block, sound in the next: the quiet
    // frames arrive as exact zeros (fed from the host's zero buffer, 8192 bytes at a time).
    std::vector<int16_t> block;
    block.insert(block.end(), 2, 1000);
    block.insert(block.end(), 10000, -50);
    block.insert(block.end(), 2, 1000);
    const QString folder = test::MakeTempFolder(QStringLiteral("cb"));
    EncoderHandle h = nullptr;
    ASSERT_EQ(host().OpenEncoder(kPlain, folder + "x", 0, 0, 0, &h), 0);
    // Split so the silence ends one block and the sound starts the next.
    EXPECT_EQ(host().CompressBlock(kPlain, block.data(), 4 + 20000, h, true), 0);
    // block.data() + 10002 points at the last two samples, the sound that follows the held silence
    // in a new block.
    EXPECT_EQ(host().CompressBlock(kPlain, block.data() + 10002, 4, h, true), 0);
    QString name;
    ASSERT_EQ(host().CloseEncoder(kPlain, true, &name, h), 0);
    std::vector<int16_t> expected(2, 1000);
    // The -50 samples come out as 0: the held silence is written as zeros, not as the original
    // values.
    expected.insert(expected.end(), 10000, 0);
    expected.insert(expected.end(), 2, 1000);
    EXPECT_EQ(test::ReadFileBytes(name), test::Pcm(expected));
}

} // namespace
} // namespace vx
