// The extraction jobs in this process, on a simulated drive, watched by an observer that
// records every event and asks the job to stop at a chosen point.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <mutex>

#include "../cd/reader_fixture.h"
#include "copy_job_fixture.h"
#include "rip/external_command.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

// Records events as "kind:text"; stops the job when an event starts with stopAt.
class RecordingObserver : public CopyJobObserver {
public:
    // Matched by prefix against each recorded event text; cleared after the first stop so the stop
    // is requested once.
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
    void NewTrack(const NewTrackInfo& info) override { add("track:" + info.caption); }
    void Progress(const JobProgress&) override { add("progress:"); }
    void ShowTimes(const TimesInfo&) override {}
    void Finished(const JobEnd& end) override { add("done:" + end.line); }

    // Returns the texts of one kind without their prefix, for example "append:Cancelled" gives
    // "Cancelled".
    QStringList texts(const QString& kind) const {
        QStringList out;
        for (const QString& e : events)
            if (e.startsWith(kind + ":"))
                out << e.mid(kind.size() + 1);
        return out;
    }

private:
    QString step_;
    void add(const QString& event) {
        // Progress comes often; one entry per run of it is enough.
        if (!(event == "progress:" && !events.isEmpty() && events.last() == event))
            events << event;
        if (!stopAt.isEmpty() && job && event.startsWith(stopAt)) {
            job->RequestStop();
            stopAt.clear();
        }
    }
};

// Hidden files are listed too, sorted by name, so any file left in the folder is counted.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class CopyJob : public ::testing::Test {
protected:
    // The disc image is written once and shared by every test in the suite.
    static void SetUpTestSuite() {
        image::ImageDisc disc;
        disc.tracks = {test::AudioTrack(120, 1, "One"), test::AudioTrack(120, 2, "Two")};
        cue_ = new std::string(test::WriteImage(disc));
    }
    static void TearDownTestSuite() {
        delete cue_;
        cue_ = nullptr;
    }

    void SetUp() override {
        folder = test::MakeTempFolder("job");
        encoders.LoadEncoderPlugins();
    }

    // Runs a job over both tracks into folder, stopping where the observer says.
    void run(CopyMode mode, const char* encoder, RipOptions options = {}) {
        const QString trayLog = test::MakeTempFolder("tray") + "tray.log";
        // The simulated drive writes its tray actions to trayLog; tray is read back to look for
        // "eject".
        auto readers = test::OpenReadersWith("sim:" + *cue_ + "?traylog=" + trayLog.toStdString());
        ASSERT_FALSE(readers.empty());
        CDR& drive = *readers.front();
        CDDA_TOC toc{};
        ASSERT_EQ(drive.ReadTOC(toc), 0);
        options.outputFolder = folder;
        options.copyMode = mode;
        options.id3v1 = options.id3v2 = true;
        TSettings settings(test::MakeTempFolder("settings") + "s.conf");
        settings.WriteBool("b6d", true);  // eject when done
        settings.WriteBool("b3c", false); // no sound
        const std::unique_ptr<CopyJobCore> job =
            test::MakeCopyJob(drive, toc, options, encoder, encoders, settings, observer);
        ASSERT_TRUE(job);
        observer.job = job.get();
        job->Run();
        // Waits for external commands so that no command is still running when the results and
        // files are checked.
        WaitForExternalCommands();
        failed = job->Failed();
        succeeded = job->Succeeded();
        QFile log(trayLog);
        // Without a tray log, tray is empty and so contains no "eject".
        tray = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    static std::string* cue_;
    QString folder;
    EncoderHost encoders;
    RecordingObserver observer;
    uint32_t succeeded = 0, failed = 0;
    QString tray;
};

std::string* CopyJob::cue_ = nullptr;

// A stop at any step of a track ends that track as cancelled and the job with it: no file of
// the track, no next track, no eject, no line that claims success.
TEST_F(CopyJob, StopAtAnyStepCancelsTheTrackAndLeavesNoFile) {
    struct Case {
        const char* name;
        CopyMode mode;
        const char* encoder;
        const char* stopAt;
        bool normalize = false;
        const char* command = nullptr;
    };
    const Case cases[] = {
        {"on-the-fly reading", CopyMode::OnTheFly, "flac", "progress:"},
        {"single reading", CopyMode::SingleFile, "flac", "progress:"},
        {"single second track", CopyMode::SingleFile, "flac", "track:Track 2"},
        {"track-at-once reading", CopyMode::TrackAtOnce, "flac", "progress:"},
        {"track-at-once normalising", CopyMode::TrackAtOnce, "flac", "filter:Normalizing", true},
        {"track-at-once encoding", CopyMode::TrackAtOnce, "flac", "status:Encoding"},
        {"track-at-once tagging", CopyMode::TrackAtOnce, "wav", "status:Tagging"},
        {"on-the-fly command", CopyMode::OnTheFly, "flac", "status:Launching", false, "true"},
        {"track-at-once command", CopyMode::TrackAtOnce, "wav", "status:Launching", false, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is called again so each case gets a new output folder and a fresh observer, and no
        // files carry over.
        SetUp();
        observer = RecordingObserver();
        observer.stopAt = c.stopAt;
        RipOptions options;
        options.normalize = c.normalize;
        if (c.command) {
            options.runCommand = true;
            options.command = c.command;
            // Waiting for the command keeps the job on the "Launching" step long enough for the
            // stop to land there.
            options.waitForCommand = true;
        }
        run(c.mode, c.encoder, options);
        const QStringList appended = observer.texts("append");
        EXPECT_TRUE(appended.contains("Cancelled")) << observer.events.join('\n').toStdString();
        EXPECT_EQ(succeeded, 0u);
        // Stopping at "Track 2" in single-file mode happens on the second track event, so two are
        // recorded; every other case stops within the first track.
        EXPECT_EQ(observer.texts("track").size(),
                  c.mode == CopyMode::SingleFile && QString(c.stopAt).contains("Track 2") ? 2 : 1)
            << "the job goes on after a stop";
        const QStringList done = observer.texts("done");
        ASSERT_EQ(done.size(), 1);
        EXPECT_FALSE(done[0].contains("successfully")) << done[0].toStdString();
        EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(' ').toStdString();
        EXPECT_FALSE(tray.contains("eject")) << tray.toStdString();
    }
}

// A stop in the second track keeps the finished first one.
TEST_F(CopyJob, StopInALaterTrackKeepsTheFinishedOnes) {
    for (CopyMode mode : {CopyMode::OnTheFly, CopyMode::TrackAtOnce}) {
        SetUp();
        observer = RecordingObserver();
        observer.stopAt = "track:Track 2";
        run(mode, "flac");
        EXPECT_EQ(filesIn(folder), QStringList{"01.flac"})
            << observer.events.join('\n').toStdString();
        // The first track's file survives; the done line counts it as finished before the stop.
        EXPECT_EQ(observer.texts("done"), QStringList{"Cancelled, 1 track(s) finished before"});
        EXPECT_FALSE(tray.contains("eject"));
    }
}

// Without a stop the same jobs finish, eject, and leave exactly their files.
TEST_F(CopyJob, UnstoppedJobsFinishEveryTrack) {
    // Single-file mode writes all tracks into one file named after the first track.
    const std::pair<CopyMode, QStringList> cases[] = {
        {CopyMode::OnTheFly, {"01.flac", "02.flac"}},
        {CopyMode::TrackAtOnce, {"01.flac", "02.flac"}},
        {CopyMode::SingleFile, {"01.flac"}}};
    for (const auto& [mode, files] : cases) {
        SetUp();
        observer = RecordingObserver();
        run(mode, "flac");
        EXPECT_EQ(filesIn(folder), files);
        EXPECT_EQ(observer.texts("done"),
                  QStringList{"Done, track(s) were successfully extracted"});
        EXPECT_TRUE(tray.contains("eject"));
    }
}

} // namespace
