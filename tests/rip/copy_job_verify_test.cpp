// Rips that check what they read: the drive's read offset in every copy mode, and test and
// copy against a drive that misreads a sector without saying so.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

#include "../cd/reader_fixture.h"
#include "app/settings.h"
#include "app/value_codes.h"
#include "copy_job_fixture.h"
#include "rip/external_command.h"
#include "rip/job_status.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

class ResultObserver : public CopyJobObserver {
public:
    std::vector<TrackResultInfo> results;
    QString done;

    void StatusLine(const QString&, StatusStyle) override {}
    void AppendStatus(const QString&) override {}
    void NewTrack(const NewTrackInfo&) override {}
    void Progress(const JobProgress&) override {}
    void ShowTimes(const TimesInfo&) override {}
    void Finished(const JobEnd& end) override { done = end.line; }
    void TrackDone(const TrackResultInfo& r) override { results.push_back(r); }
};

// The samples of a WAV file: its "data" chunk.
std::vector<uint8_t> wavData(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    for (qsizetype at = 12; at + 8 <= all.size();) {
        const auto* p = reinterpret_cast<const uint8_t*>(all.constData() + at);
        const uint32_t size = p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24;
        if (all.mid(at, 4) == "data" && at + 8 + qsizetype(size) <= all.size())
            return {p + 8, p + 8 + size};
        at += 8 + qsizetype(size) + (size & 1);
    }
    return {};
}

uint32_t crcOf(const std::vector<uint8_t>& bytes) {
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size())));
}

struct Disc {
    std::string cue;
    std::vector<uint8_t> pcm;
    std::vector<uint32_t> starts, lengths;
};

class VerifiedRip : public ::testing::Test {
protected:
    static const Disc& disc() {
        static const Disc d = [] {
            Disc out;
            image::ImageDisc image;
            // The middle track is digital silence: a misread there is no louder than music.
            image::ImageTrack quiet;
            quiet.samples.assign(size_t(30) * 588 * 2, 0);
            image.tracks = {test::AudioTrack(45, 1, "One"), quiet,
                            test::AudioTrack(38, 3, "Three")};
            out.cue = test::WriteImage(image, "verified");
            QFile bin(QString::fromStdString(out.cue.substr(0, out.cue.size() - 4) + ".bin"));
            if (bin.open(QIODevice::ReadOnly)) {
                const QByteArray all = bin.readAll();
                out.pcm.assign(all.begin(), all.end());
            }
            uint32_t at = 0;
            for (const auto& t : image.tracks) {
                out.starts.push_back(at);
                out.lengths.push_back(image::TrackSectors(t));
                at += out.lengths.back();
            }
            return out;
        }();
        return d;
    }

    static std::vector<uint8_t> shifted(uint32_t start, uint32_t length, int32_t offset) {
        return test::ShiftedSectors(disc().pcm, start, length, offset);
    }

    // Rips every track to WAV with the drive's offset stored as its setting.
    void rip(const std::string& simOptions, CopyMode mode, ReadMode readMode, int32_t offset,
             bool testAndCopy) {
        folder = test::MakeTempFolder("verify");
        observer = ResultObserver();
        encoders.LoadEncoderPlugins();
        auto readers = test::OpenReadersWith("sim:" + disc().cue + "?seed=1" + simOptions);
        ASSERT_FALSE(readers.empty());
        CDR& drive = *readers.front();
        CDDA_TOC toc{};
        ASSERT_EQ(drive.ReadTOC(toc), 0);
        TSettings settings(test::MakeTempFolder("settings") + "s.conf");
        settings.WriteBool("b3c", false); // no sound
        settings.Write(drive.Name(), codes::ReadOffset, offset);
        settings.Write(drive.Name(), codes::ReadModeCode, int32_t(readMode));
        RipOptions options;
        options.outputFolder = folder;
        options.copyMode = mode;
        options.id3v1 = options.id3v2 = false;
        options.testAndCopy = testAndCopy;
        const std::unique_ptr<CopyJobCore> job =
            test::MakeCopyJob(drive, toc, options, "wav", encoders, settings, observer);
        ASSERT_TRUE(job);
        job->Run();
        WaitForExternalCommands();
        failed = job->Failed();
    }

    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    std::vector<uint8_t> track(int n) const {
        return wavData(folder + QStringLiteral("%1.wav").arg(n, 2, 10, QLatin1Char('0')));
    }

    QString folder;
    EncoderHost encoders;
    ResultObserver observer;
    uint32_t failed = 0;
};

// A rip with an offset is the image shifted by that many samples, byte for byte: the first
// track takes silence before sector 0 (negative), the last silence past the lead-out
// (positive), the others their neighbours' samples; per track in both per-track copy modes,
// and as one stream in a single file.
TEST_F(VerifiedRip, AnOffsetShiftsEveryCopyModeByItsSamples) {
    const uint32_t leadOut = uint32_t(disc().pcm.size() / 2352);
    ASSERT_GT(leadOut, 0u);
    struct Case {
        CopyMode mode;
        ReadMode read;
        int32_t offset;
    };
    const Case cases[] = {
        {CopyMode::OnTheFly, ReadMode::Normal, 667},
        {CopyMode::OnTheFly, ReadMode::Normal, -667},
        {CopyMode::TrackAtOnce, ReadMode::AudioResync, 5880},
        {CopyMode::TrackAtOnce, ReadMode::ErrorRecoveryRepair, -5880},
        {CopyMode::OnTheFly, ReadMode::ErrorRecovery, -1},
        {CopyMode::SingleFile, ReadMode::Normal, 1203},
        {CopyMode::SingleFile, ReadMode::AdvancedAudioResync, -30},
        {CopyMode::OnTheFly, ReadMode::Normal, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(int(c.mode)) + " read " +
                     std::to_string(int(c.read)) + " offset " + std::to_string(c.offset));
        rip("", c.mode, c.read, c.offset, false);
        EXPECT_EQ(failed, 0u) << observer.done.toStdString();
        if (c.mode == CopyMode::SingleFile) {
            EXPECT_EQ(files(), QStringList{"01.wav"});
            EXPECT_TRUE(track(1) == shifted(0, leadOut, c.offset));
        } else {
            ASSERT_EQ(files().size(), 3);
            for (size_t t = 0; t < 3; ++t)
                EXPECT_TRUE(track(int(t + 1)) ==
                            shifted(disc().starts[t], disc().lengths[t], c.offset))
                    << "track " << t + 1;
        }
        ASSERT_EQ(observer.results.size(), 3u);
        for (const TrackResultInfo& r : observer.results)
            EXPECT_EQ(r.readOffset, c.offset);
    }
}

// A stored offset beyond ten sectors is not used: the setting reads as its default.
TEST_F(VerifiedRip, AStoredOffsetOutOfRangeIsIgnored) {
    rip("", CopyMode::OnTheFly, ReadMode::Normal, 5881, false);
    EXPECT_EQ(failed, 0u);
    EXPECT_TRUE(track(1) == shifted(0, disc().lengths[0], 0));
    ASSERT_FALSE(observer.results.empty());
    EXPECT_EQ(observer.results[0].readOffset, 0);
}

// A sector of the silent track 2 misread on its first reading only: test and copy fails that
// track and keeps 1 and 3; without it the rip "succeeds" with wrong samples. A sector
// misread the same way every time passes test and copy: its known limit.
TEST_F(VerifiedRip, TestAndCopyCatchesASectorThatReadsDifferentlyOnce) {
    const std::string garbled = std::to_string(disc().starts[1] + 7);
    const auto expectTrack = [&](int n, bool exact) {
        const std::vector<uint8_t> want = shifted(disc().starts[n - 1], disc().lengths[n - 1], 0);
        EXPECT_EQ(track(n) == want, exact) << "track " << n;
    };
    for (CopyMode mode : {CopyMode::OnTheFly, CopyMode::TrackAtOnce}) {
        SCOPED_TRACE("mode " + std::to_string(int(mode)));
        rip("&garble=" + garbled + ":1", mode, ReadMode::Normal, 0, true);
        EXPECT_EQ(failed, 1u);
        EXPECT_EQ(files(), (QStringList{"01.wav", "03.wav"}));
        expectTrack(1, true);
        expectTrack(3, true);
        ASSERT_EQ(observer.results.size(), 3u);
        const TrackResultInfo& bad = observer.results[1];
        EXPECT_EQ(bad.status, uint32_t(kStatusTestCopyMismatch));
        EXPECT_EQ(bad.text, "Failed (Test and copy mismatch)");
        EXPECT_TRUE(bad.tested && bad.copied);
        EXPECT_NE(bad.testCrc, bad.copyCrc);
        EXPECT_EQ(bad.copyCrc, crcOf(shifted(disc().starts[1], disc().lengths[1], 0)))
            << "the copy read the sector right";
        for (size_t i : {0u, 2u}) {
            const TrackResultInfo& good = observer.results[i];
            EXPECT_EQ(good.status, 0u);
            EXPECT_TRUE(good.tested && good.copied);
            EXPECT_EQ(good.testCrc, good.copyCrc);
            EXPECT_EQ(good.copyCrc, crcOf(track(int(i + 1))));
            EXPECT_TRUE(good.fileName.endsWith(QStringLiteral("0%1.wav").arg(i + 1)))
                << good.fileName.toStdString();
        }
    }

    rip("&garble=" + garbled + ":1", CopyMode::OnTheFly, ReadMode::Normal, 0, false);
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(files().size(), 3);
    expectTrack(2, false);
    ASSERT_EQ(observer.results.size(), 3u);
    EXPECT_FALSE(observer.results[1].tested);
    EXPECT_EQ(observer.results[1].copyCrc, crcOf(track(2)));

    rip("&garble=" + garbled, CopyMode::TrackAtOnce, ReadMode::Normal, 0, true);
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(files().size(), 3);
    expectTrack(2, false);
    ASSERT_EQ(observer.results.size(), 3u);
    EXPECT_EQ(observer.results[1].testCrc, observer.results[1].copyCrc);
}

// In a single file a mismatch loses the file, as any failed track does; with an offset the
// two readings are compared as shifted.
TEST_F(VerifiedRip, TestAndCopyInASingleFileAndWithAnOffset) {
    const std::string garbled = std::to_string(disc().starts[2] + 3);
    rip("&garble=" + garbled + ":1", CopyMode::SingleFile, ReadMode::Normal, 0, true);
    EXPECT_GE(failed, 1u);
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    ASSERT_EQ(observer.results.size(), 3u);
    EXPECT_EQ(observer.results[2].status, uint32_t(kStatusTestCopyMismatch));

    // The garbled sector lies in track 3; an offset of +2 sectors brings it into track 2.
    rip("&garble=" + std::to_string(disc().starts[2]) + ":1", CopyMode::OnTheFly, ReadMode::Normal,
        2 * 588, true);
    EXPECT_EQ(files(), (QStringList{"01.wav", "03.wav"}));
    ASSERT_EQ(observer.results.size(), 3u);
    EXPECT_EQ(observer.results[1].status, uint32_t(kStatusTestCopyMismatch));
    EXPECT_TRUE(track(3) == shifted(disc().starts[2], disc().lengths[2], 2 * 588));
}

} // namespace
