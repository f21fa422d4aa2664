// An extraction job with external commands, in this process: which thread calls the
// observer, and what the job makes of its commands' results.

#include <QFile>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "app/settings.h"
#include "cd/cdr.h"
#include "cd/toc_reader.h"
#include "cd_image/cue_image.h"
#include "copy_job_fixture.h"
#include "encode/encoder_host.h"
#include "rip/external_command.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

// Every call with the thread it came from.
class ThreadRecordingObserver : public CopyJobObserver {
public:
    // One observer call: the id of the thread that made it and a short text of what it was.
    struct Call {
        std::thread::id thread;
        QString what;
    };

    void StatusLine(const QString& text, StatusStyle) override { record("status " + text); }
    void AppendStatus(const QString& text) override { record("append " + text); }
    void Step(const JobStep&) override { record("step"); }
    void NewTrack(const NewTrackInfo& info) override { record("track " + info.statusLine); }
    void Progress(const JobProgress&) override { record("progress"); }
    void ShowTimes(const TimesInfo&) override { record("times"); }
    void Finished(const JobEnd& end) override { record("done " + end.line); }

    // Returns a copy taken under the lock, so it can be inspected while command threads may still
    // be recording.
    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    // Every override goes through here, so the order in calls_ is the order in which calls took
    // the lock.
    void record(const QString& what) {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::this_thread::get_id(), what});
    }

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// CD audio has 588 stereo frames per sector, hence sectors * 588 * 2 samples. Worked example: with
// step 7, sample 3 is 21 % 20000 - 10000 = -9979, and values stay in -10000..9999.
std::vector<int16_t> tone(uint32_t sectors, int step) {
    std::vector<int16_t> samples(size_t(sectors) * 588 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((int(i) * step) % 20000 - 10000);
    return samples;
}

class CopyJobCommands : public ::testing::Test {
protected:
    void SetUp() override {
        image::ImageDisc disc;
        for (int i = 0; i < 3; ++i) {
            image::ImageTrack t;
            t.samples = tone(100, 7 + i);
            t.title = QStringLiteral("Song %1").arg(i + 1).toStdString();
            disc.tracks.push_back(t);
        }
        const std::string cue = (test::MakeTempFolder("img") + "disc.cue").toStdString();
        std::string error;
        ASSERT_TRUE(image::WriteCueImage(cue, disc, &error)) << error;
        // The cue path is put in the environment before OpenCDReaders runs on the next line.
        qputenv("VEXCORD_EXTRA_DRIVES", QByteArray::fromStdString(cue));
        readers = OpenCDReaders(test::ProgramFolderPath().toStdString());
        ASSERT_FALSE(readers.empty());
        ASSERT_TRUE(ReadTableOfContents(*readers.front(), TocReadMode::Normal, toc));
        encoders.LoadEncoderPlugins(test::ProgramFolderPath().toStdString(), false);
        out = test::MakeTempFolder("out");
    }

    std::unique_ptr<CopyJobCore> makeJob(const QString& command, CopyMode mode,
                                         CopyJobObserver& observer) {
        RipOptions o;
        o.outputFolder = out;
        o.copyMode = mode;
        o.id3v1 = o.id3v2 = false;
        o.runCommand = true;
        // Jobs run the command without waitForCommand, so they go on while it runs.
        o.command = command;
        return test::MakeCopyJob(*readers.front(), toc, o, "wav", encoders, settings, observer);
    }

    std::vector<std::unique_ptr<CDR>> readers;
    CDDA_TOC toc{};
    EncoderHost encoders;
    TSettings settings{test::MakeTempFolder("set") + "s.conf"};
    QString out;
};

// Commands that fail after the job went on reach the observer only from the job's thread
// while it runs, and from the caller's after it: never from a command's own thread.
TEST_F(CopyJobCommands, FailuresOfCommandsNotWaitedForComeFromTheJobOrTheCaller) {
    struct Case {
        const char* command;
        CopyMode mode;
        int failures;
    };
    // The first two cases fail once per track (three tracks), and single-file mode fails once for
    // its one file.
    const Case cases[] = {
        {"no-such-program-vx <filename1>", CopyMode::OnTheFly, 3},
        {"sh -c \"sleep 0.2; exit 4\"", CopyMode::TrackAtOnce, 3},
        {"sh -c \"exit 5\"", CopyMode::SingleFile, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        out = test::MakeTempFolder("out");
        ThreadRecordingObserver observer;
        auto job = makeJob(c.command, c.mode, observer);
        job->Start();
        job->Wait();
        // Calls counted after Wait but before WaitForCommands are the job's; any later ones are
        // delivered to this thread by WaitForCommands.
        const size_t duringJob = observer.Calls().size();
        job->WaitForCommands();
        const std::vector<ThreadRecordingObserver::Call> calls = observer.Calls();
        ASSERT_GT(duringJob, 0u);
        // The job's thread is taken as the thread of the first recorded call, and it must differ
        // from the test's thread.
        const std::thread::id jobThread = calls.front().thread;
        EXPECT_NE(jobThread, std::this_thread::get_id());
        int failures = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            const std::thread::id expected = i < duringJob ? jobThread : std::this_thread::get_id();
            EXPECT_EQ(calls[i].thread, expected) << calls[i].what.toStdString();
            // The bool adds 0 or 1 for each failure message in either form.
            failures += calls[i].what.startsWith("status Error executing command: ") ||
                        calls[i].what.contains(" failed with exit code ");
        }
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(job->CommandFailures(), uint32_t(c.failures));
        EXPECT_EQ(job->Failed(), 0u); // the tracks themselves were done
    }
}

} // namespace
