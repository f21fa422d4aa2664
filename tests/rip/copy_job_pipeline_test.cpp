// The jobs with a slow encoder (the test plug-in's slow subformat): the reader is held
// back without losing a sample, several tracks are encoded at once yet reported, named and
// listed in track order, and a stop with a full queue leaves nothing.

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

#include "../cd/reader_fixture.h"
#include "copy_job_fixture.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

constexpr int kSlowSubformat = 2;
constexpr uint32_t kTrackSectors = 1200;
constexpr int kTracks = 4;

// Keeps the status texts in order; progress and times are left out.
class TextObserver : public CopyJobObserver {
public:
    QString stopAt;
    CopyJobCore* job = nullptr;
    QStringList events;

    void StatusLine(const QString& text, StatusStyle) override { add("status:" + text); }
    void AppendStatus(const QString& text) override { add("append:" + text); }
    void Step(const JobStep& step) override {
        if (step.text != step_)
            add("filter:" + step.text);
        step_ = step.text;
    }
    void NewTrack(const NewTrackInfo& info) override {
        add("track:" + info.caption + " " + QFileInfo(info.fileName).fileName());
    }
    void Progress(const JobProgress&) override {
        if (!stopAt.isEmpty() && stopAt == "progress" && job) {
            job->RequestStop();
            stopAt.clear();
        }
    }
    void ShowTimes(const TimesInfo&) override {}
    void Finished(const JobEnd& end) override { add("done:" + end.line); }

private:
    QString step_;
    void add(const QString& event) { events << event; }
};

QByteArray PcmBytes(const image::ImageTrack& track) {
    return QByteArray(reinterpret_cast<const char*>(track.samples.data()),
                      qsizetype(track.samples.size() * sizeof(int16_t)));
}

class CopyJobPipeline : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        disc_ = new image::ImageDisc;
        for (int i = 0; i < kTracks; ++i)
            disc_->tracks.push_back(test::AudioTrack(kTrackSectors, 10 + i, "T"));
        cue_ = new std::string(test::WriteImage(*disc_));
    }
    static void TearDownTestSuite() {
        delete cue_;
        delete disc_;
    }

    void SetUp() override {
        // The test plug-in in the PCM WAV plug-in's place: its id is "wav".
        const QString plugins = test::MakeTempFolder("plugins");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VEXCORD_TEST_PLUGIN_DIR "/tp_good.so"),
                                plugins + "xa_pcmwav.so"));
        encoders.LoadEncoderPlugins(plugins.toStdString(), false);
        log = test::MakeTempFolder("log") + "encoder.log";
        setenv("TP_LOG", QFile::encodeName(log).constData(), 1);
    }
    void TearDown() override { unsetenv("TP_LOG"); }

    struct Result {
        QStringList events;
        QStringList files;
        QStringList encoderLog;
        QString playlist;
        size_t peakQueued = 0;
        QString folder;
    };

    Result run(CopyMode mode, size_t queueBytes, uint32_t tracksAtOnce, QString stopAt = {}) {
        Result r;
        QFile::remove(log);
        r.folder = test::MakeTempFolder("out");
        auto readers = test::OpenReadersWith("sim:" + *cue_);
        EXPECT_FALSE(readers.empty());
        if (readers.empty())
            return r;
        CDR& drive = *readers.front();
        CDDA_TOC toc{};
        EXPECT_EQ(drive.ReadTOC(toc), 0);
        RipOptions options;
        options.outputFolder = r.folder;
        options.copyMode = mode;
        options.id3v1 = options.id3v2 = false; // the plug-in's file is then the PCM alone
        options.playlist = mode != CopyMode::SingleFile;
        options.subformatIndex = kSlowSubformat;
        TSettings settings(test::MakeTempFolder("settings") + "s.conf");
        settings.WriteBool("b3c", false);
        TextObserver observer;
        observer.stopAt = stopAt;
        const std::unique_ptr<CopyJobCore> job = test::MakeCopyJob(
            drive, toc, options, "wav", encoders, settings, observer, queueBytes, tracksAtOnce);
        EXPECT_TRUE(job);
        if (!job)
            return r;
        observer.job = job.get();
        job->Run();
        r.events = observer.events;
        r.peakQueued = job->PeakQueuedBytes();
        r.files = QDir(r.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QFile logFile(log);
        if (logFile.open(QIODevice::ReadOnly))
            r.encoderLog = QString::fromUtf8(logFile.readAll()).split('\n', Qt::SkipEmptyParts);
        for (const QString& f : r.files)
            if (f.endsWith(".m3u")) {
                QFile m3u(r.folder + f);
                if (m3u.open(QIODevice::ReadOnly))
                    r.playlist = QString::fromUtf8(m3u.readAll());
            }
        return r;
    }

    QByteArray fileBytes(const Result& r, const QString& name) {
        QFile f(r.folder + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Index in the encoder's log of "what NAME" (the file name only), or -1.
    static int logIndex(const Result& r, const QString& what, const QString& name) {
        for (int i = 0; i < r.encoderLog.size(); ++i)
            if (r.encoderLog[i].startsWith(what + " ") && r.encoderLog[i].endsWith("/" + name))
                return i;
        return -1;
    }

    static image::ImageDisc* disc_;
    static std::string* cue_;
    EncoderHost encoders;
    QString log;
};

image::ImageDisc* CopyJobPipeline::disc_ = nullptr;
std::string* CopyJobPipeline::cue_ = nullptr;

// The reader waits for the slow encoder within the queue's bytes, and every sample arrives
// in its place: per track, and all tracks in one file.
TEST_F(CopyJobPipeline, ASlowEncoderHoldsTheReaderBackAndLosesNothing) {
    const size_t queue = 128 * 1024;
    for (CopyMode mode : {CopyMode::OnTheFly, CopyMode::SingleFile}) {
        SCOPED_TRACE(int(mode));
        const Result r = run(mode, queue, 1);
        ASSERT_TRUE(r.events.contains("done:Done, track(s) were successfully extracted"))
            << r.events.join('\n').toStdString();
        EXPECT_GT(r.peakQueued, 0u);
        EXPECT_LE(r.peakQueued, queue);
        if (mode == CopyMode::SingleFile) {
            QByteArray all;
            for (const auto& t : disc_->tracks)
                all += PcmBytes(t);
            EXPECT_TRUE(fileBytes(r, "01.pcm") == all);
            continue;
        }
        for (int i = 0; i < kTracks; ++i)
            EXPECT_TRUE(fileBytes(r, QStringLiteral("%1.pcm").arg(i + 1, 2, 10, QChar('0'))) ==
                        PcmBytes(disc_->tracks[i]))
                << "track " << i + 1;
    }
}

// Two tracks at once give the same files, status texts and playlist as one at a time, and
// the encoder really had the next track open before it closed the one before.
TEST_F(CopyJobPipeline, TracksEncodedAtOnceAreReportedNamedAndListedInOrder) {
    for (CopyMode mode : {CopyMode::OnTheFly, CopyMode::TrackAtOnce}) {
        SCOPED_TRACE(int(mode));
        const Result one = run(mode, 0, 1);
        const Result two = run(mode, 0, 2);
        EXPECT_EQ(two.events, one.events);
        EXPECT_EQ(two.files, one.files);
        EXPECT_EQ(two.playlist, one.playlist);
        EXPECT_EQ(two.playlist.count(".pcm"), kTracks) << two.playlist.toStdString();
        for (int i = 0; i < kTracks; ++i) {
            const QString name = QStringLiteral("%1.pcm").arg(i + 1, 2, 10, QChar('0'));
            EXPECT_TRUE(fileBytes(two, name) == PcmBytes(disc_->tracks[i])) << i + 1;
        }
        // One at a time: each closed before the next opened. Two: overlapping.
        EXPECT_LT(logIndex(one, "close", "01.pcm"), logIndex(one, "open", "02.pcm"));
        EXPECT_GT(logIndex(two, "close", "01.pcm"), logIndex(two, "open", "02.pcm"))
            << two.encoderLog.join('\n').toStdString();
    }
}

// A stop while the queue is full ends the job as cancelled and leaves no file at all.
TEST_F(CopyJobPipeline, AStopWithAFullQueueLeavesNoFile) {
    for (CopyMode mode : {CopyMode::OnTheFly, CopyMode::SingleFile, CopyMode::TrackAtOnce}) {
        SCOPED_TRACE(int(mode));
        const Result r = run(mode, 128 * 1024, 2, "progress");
        EXPECT_TRUE(r.events.contains("append:Cancelled")) << r.events.join('\n').toStdString();
        EXPECT_TRUE(r.files.isEmpty()) << r.files.join(' ').toStdString();
        const QStringList done = r.events.filter("done:");
        ASSERT_EQ(done.size(), 1);
        EXPECT_TRUE(done[0].startsWith("done:Cancelled")) << done[0].toStdString();
    }
}

} // namespace
