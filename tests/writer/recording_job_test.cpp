// Whole recordings in this process, on the virtual recorder, read back through the CD
// access library.

#include <gtest/gtest.h>

#include <QFile>
#include <mutex>

#include "cd/cdda_api.h"
#include "cd/cdr.h"
#include "cd/device_table.h"
#include "platform/folders.h"
#include "support/temp_home.h"
#include "tests/convert/convert_fixture.h"
#include "writer/burn_verify.h"
#include "writer/device_recording.h"
#include "writer/recording_job.h"

namespace vx {
namespace {

// An observer that keeps every status line and the latest style, progress, step text and outcome
// for the assertions. The three update methods take the mutex, which resetObserver also takes.
class Recorder : public RecordingObserver {
public:
    void StatusLine(const QString& text, StatusStyle style) override {
        std::lock_guard lock(mutex);
        lines.push_back(text);
        last = text;
        lastStyle = style;
    }
    void Progress(const JobProgress& p) override {
        std::lock_guard lock(mutex);
        progress = p;
    }
    void Step(const JobStep& s) override {
        std::lock_guard lock(mutex);
        step = s.text;
    }
    void Finished(const JobEnd& end) override {
        // ended and outcome are what record() checks after the job returns.
        ended = true;
        endedWell = end.outcome == JobOutcome::Succeeded;
        outcome = end.outcome;
    }
    std::mutex mutex;
    std::vector<QString> lines;
    QString last;
    StatusStyle lastStyle = StatusStyle::Plain;
    JobProgress progress;
    QString step;
    JobOutcome outcome = JobOutcome::NotFinished;
    bool ended = false, endedWell = false;
};

// Cancels the job at a chosen write, so every phase can be cancelled exactly.
class CancellingDevice : public DeviceRecording {
public:
    using DeviceRecording::DeviceRecording;
    bool WriteAudio(int32_t lba, int blocks, const void* data) override {
        // The stop is requested before the write at or past the chosen address is passed on, so
        // that write itself still reaches the device.
        if (job && cancelAtAudioLba && lba >= *cancelAtAudioLba)
            job->RequestStop();
        return DeviceRecording::WriteAudio(lba, blocks, data);
    }
    bool WriteSubcode(int32_t lba, int blocks, const void* data) override {
        // When set, every subcode write requests a stop, so the first lead-in write is where it
        // happens.
        if (job && cancelInLeadIn)
            job->RequestStop();
        return DeviceRecording::WriteSubcode(lba, blocks, data);
    }
    // Stays null until a test links a job, and while it is null no stop is ever requested.
    RecordingJob* job = nullptr;
    std::optional<int32_t> cancelAtAudioLba;
    bool cancelInLeadIn = false;
};

class RecordingJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three inputs: a 5-second wave, a 4.5-second one with six extra bytes, and an MP3 made by
        // the lame tool from a third wave. The MP3 is tagged with the title "Drei", which the
        // first test reads back.
        dir = test::MakeTempFolder("burn");
        test::WriteWav(dir + "one.wav", test::Tone(5, 440, 660, 15000));
        // A length that is not a whole number of blocks: its last bytes are dropped.
        auto odd = test::Tone(4.5, 330, 550, 12000);
        odd.resize(odd.size() + 6);
        test::WriteWav(dir + "two.wav", odd);
        test::WriteWav(dir + "src.wav", test::Tone(4.2, 880, 220, 10000));
        test::RunTool("lame", {"--silent", "-b", "192", "--tt", "Drei", "--ta", "Band",
                               dir + "src.wav", dir + "three.mp3"});
    }

    std::unique_ptr<CDevice> open(const QString& options) {
        std::string error;
        // The device spec is "virtual:" plus the image path and a query of options, such as
        // media=cdr or a fault to inject. On failure the error text is printed with the failed
        // expectation.
        auto d = OpenRecorder(("virtual:" + image() + "?" + options).toStdString(), {}, &error);
        EXPECT_TRUE(d) << error;
        return d;
    }
    // The tests look for the recording's files beside this path, as .cue, .bin and .cdt.
    QString image() const { return dir + "disc"; }

    std::vector<RecordingTask> tasks(const QStringList& names) {
        std::vector<RecordingTask> out;
        for (const QString& n : names) {
            // A file that cannot be opened fails the test but is left out, so callers check the
            // list's size.
            AddedFile added = OpenRecordingTask(dir + n);
            EXPECT_TRUE(added.task.has_value()) << added.message.toStdString();
            if (added.task)
                out.push_back(std::move(*added.task));
        }
        return out;
    }

    bool record(RecordingDevice& device, std::vector<RecordingTask>& list, bool cdText,
                bool test = false, CancellingDevice* canceller = nullptr) {
        RecordingRequest r;
        r.device = &device;
        r.writeCdText = cdText;
        r.testWrite = test;
        r.albumTitle = "Album";
        r.albumArtist = "Band";
        r.eject = false;
        // The request holds pointers into list, so list must outlive the job.
        for (RecordingTask& t : list)
            r.tasks.push_back(&t);
        RecordingJob job(std::move(r), observer);
        // Linked before RecordAudioCd so the device can ask this job to stop in the middle of
        // writing.
        if (canceller)
            canceller->job = &job;
        job.RecordAudioCd();
        EXPECT_TRUE(observer.ended);
        // The observer must have seen the end, with the same outcome the job reports.
        EXPECT_EQ(observer.outcome, job.Outcome());
        // The job's own last tick gives the final word before it ends.
        if (job.Succeeded()) {
            EXPECT_EQ(observer.step, "Completed.");
            EXPECT_EQ(observer.progress.percent, 100);
            EXPECT_GE(observer.progress.bufferFill, 0);
        }
        return job.Succeeded();
    }

    // Every case in a loop shares the fixture's observer, so each case starts from this cleared
    // state.
    void resetObserver() {
        std::lock_guard lock(observer.mutex);
        observer.lines.clear();
        observer.last.clear();
        observer.lastStyle = StatusStyle::Plain;
        observer.ended = observer.endedWell = false;
        observer.step.clear();
        observer.progress = {};
        observer.outcome = JobOutcome::NotFinished;
    }

    std::vector<TrackVerdict> readBack(std::vector<RecordingTask>& list) {
        // Pointing the library at the written cue sheet makes the image one of the drives
        // OpenCDReaders finds.
        qputenv(CDDA_EXTRA_DRIVES_ENV, (image() + ".cue").toUtf8());
        auto readers = OpenCDReaders(LibraryFolder());
        EXPECT_FALSE(readers.empty());
        if (readers.empty())
            return {};
        std::vector<RecordingTask*> order;
        for (RecordingTask& t : list)
            order.push_back(&t);
        // Tracks are compared in recording order against the first reader found.
        return VerifyRecording(*readers.front(), order);
    }

    QString dir;
    Recorder observer;
};

TEST_F(RecordingJobTest, WavAndMp3TracksReadBackExactlyWithCdText) {
    auto device = open("media=cdr");
    DeviceRecording recording(*device);
    auto list = tasks({"one.wav", "two.wav", "three.mp3"});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].reader->title, "Drei");
    // CD-Text is on, so the run must also leave a .cdt file.
    ASSERT_TRUE(record(recording, list, true)) << observer.last.toStdString();
    EXPECT_EQ(observer.last, kRecordingSuccessText);
    EXPECT_EQ(observer.lastStyle, StatusStyle::Success);
    EXPECT_TRUE(QFile::exists(image() + ".cdt"));
    for (const TrackVerdict& v : readBack(list))
        EXPECT_TRUE(v.verified) << v.track << ": " << v.text.toStdString();
    // A stop during the read-back (Ctrl-C on a long disc) ends it at once: what is left is
    // said to be unchecked, not verified.
    {
        qputenv(CDDA_EXTRA_DRIVES_ENV, (image() + ".cue").toUtf8());
        auto readers = OpenCDReaders(LibraryFolder());
        ASSERT_FALSE(readers.empty());
        std::atomic<bool> stop{false};
        std::vector<RecordingTask*> order;
        for (RecordingTask& t : list)
            order.push_back(&t);
        const auto verdicts = VerifyRecording(
            *readers.front(), order, [&](const TrackVerdict&) { stop = true; }, &stop);
        ASSERT_EQ(verdicts.size(), 3u);
        EXPECT_TRUE(verdicts[0].verified);
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_FALSE(verdicts[i].verified);
            EXPECT_EQ(verdicts[i].text, kReadBackStoppedText);
        }
    }
    // The disc is closed now: another session is refused before anything is written.
    Recorder second;
    // A second device opened on the same image finds the disc the first run wrote.
    auto again = open("media=cdr");
    DeviceRecording again2(*again);
    RecordingRequest r;
    r.device = &again2;
    r.eject = false;
    r.tasks.push_back(&list[0]);
    RecordingJob job(std::move(r), second);
    job.RecordAudioCd();
    EXPECT_FALSE(job.Succeeded());
    // The refusal shows up as a status line beginning with ERROR:.
    EXPECT_TRUE(second.last.startsWith("ERROR:")) << second.last.toStdString();
}

TEST_F(RecordingJobTest, FaultsEndWithTheirTextsAndLeaveNoClosedDisc) {
    struct Case {
        const char* options;
        const char* text;
    };
    // Each option makes the virtual recorder fail in one way. blocks=500 is too small for 5 and
    // 4.5 seconds of audio: about 375 + 337 blocks plus the 150-frame pregap.
    const Case cases[] = {
        {"media=cdr&reject-cue=1", "ERROR: Cue Sheet not accepted by the drive"},
        {"media=cdr&write-error=200", "ERROR: Write error"},
        {"media=cdr&no-disc=1", "ERROR: Unable to read disc information"},
        {"media=cdr&blocks=500", "ERROR: The tracks"},
    };
    for (const Case& c : cases) {
        // The old cue sheet is removed first, so its absence at the end shows that this run closed
        // no disc.
        QFile::remove(image() + ".cue");
        resetObserver();
        auto device = open(c.options);
        ASSERT_TRUE(device) << c.options;
        DeviceRecording recording(*device);
        auto list = tasks({"one.wav", "two.wav"});
        EXPECT_FALSE(record(recording, list, true)) << c.options;
        EXPECT_TRUE(observer.last.startsWith(c.text))
            << c.options << ": " << observer.last.toStdString();
        EXPECT_EQ(observer.lastStyle, StatusStyle::Error);
        EXPECT_FALSE(QFile::exists(image() + ".cue")) << c.options;
    }
}

TEST_F(RecordingJobTest, ATestWriteSaysSoAndLeavesTheDiscBlank) {
    // A test write on CD-RW media: no cue sheet or image may be left, and the success text differs
    // from a real recording's.
    auto device = open("media=cdrw");
    DeviceRecording recording(*device);
    auto list = tasks({"one.wav"});
    ASSERT_TRUE(record(recording, list, false, true)) << observer.last.toStdString();
    EXPECT_EQ(observer.last, kTestRecordingSuccessText);
    EXPECT_FALSE(QFile::exists(image() + ".cue"));
    EXPECT_FALSE(QFile::exists(image() + ".bin"));
}

TEST_F(RecordingJobTest, ACancelInEveryPhaseLeavesTheDiscBlank) {
    // Longer than the ring, so the job is still putting when the drive writes: a cancel
    // after the last put has no effect, by design.
    for (int i = 0; i < 3; ++i)
        test::WriteWav(dir + QString("long%1.wav").arg(i), test::Tone(60, 300 + 50 * i, 500, 9000));
    struct Case {
        const char* phase;
        bool leadIn;
        std::optional<int32_t> audioLba;
        bool before;
    };
    // -150 is the first pregap block, 100 lies inside track 1, and 60 * 75 + 100 = 4600 lies 100
    // blocks into track 2.
    const Case cases[] = {
        {"before the first write", false, std::nullopt, true},
        {"in the lead-in", true, std::nullopt, false},
        {"in the pregap", false, -150, false},
        {"in the first track", false, 100, false},
        {"in the second track", false, 60 * 75 + 100, false},
    };
    for (const Case& c : cases) {
        for (const char* ext : {".cue", ".bin", ".cdt"})
            QFile::remove(image() + ext);
        resetObserver();
        auto device = open("media=cdr");
        CancellingDevice canceller(*device);
        canceller.cancelInLeadIn = c.leadIn;
        canceller.cancelAtAudioLba = c.audioLba;
        auto list = tasks({"long0.wav", "long1.wav", "long2.wav"});
        RecordingRequest r;
        r.device = &canceller;
        r.writeCdText = true;
        r.eject = false;
        for (RecordingTask& t : list)
            r.tasks.push_back(&t);
        RecordingJob job(std::move(r), observer);
        canceller.job = &job;
        // The "before" case requests the stop before the job starts.
        if (c.before)
            job.RequestStop();
        job.RecordAudioCd();
        EXPECT_FALSE(job.Succeeded()) << c.phase;
        EXPECT_EQ(job.Outcome(), JobOutcome::Stopped) << c.phase;
        EXPECT_EQ(observer.step, "Cancelled.") << c.phase;
        // Every cancel ends with the write-error status line; the step text and the outcome are
        // what mark it as a cancel.
        EXPECT_EQ(observer.last, "ERROR: Write error") << c.phase;
        EXPECT_FALSE(QFile::exists(image() + ".cue")) << c.phase;
        // Rewound for another try: the first bytes are the file's first again.
        QByteArray head(4, '\x55');
        list[0].reader->Read(head.data(), 4);
        EXPECT_EQ(head, QByteArray(4, '\0')) << c.phase;
    }
}

TEST_F(RecordingJobTest, AFileThatShrinksWhileRecordingIsAReadError) {
    auto device = open("media=cdr");
    DeviceRecording recording(*device);
    auto list = tasks({"one.wav", "two.wav"});
    // The second file loses its end after it was added.
    QFile two(dir + "two.wav");
    // Leaves 44 header bytes and 10 blocks of 2352, far less than the task counted when the file
    // was added.
    ASSERT_TRUE(two.resize(44 + 2352 * 10));
    EXPECT_FALSE(record(recording, list, false));
    EXPECT_EQ(observer.last, "ERROR: File read error");
    EXPECT_FALSE(QFile::exists(image() + ".cue"));
}

TEST_F(RecordingJobTest, AddingFilesChecksThem) {
    test::WriteWav(dir + "short.wav", test::Tone(2, 440, 440, 1000));
    std::vector<int16_t> mono(22050, 0);
    QFile bad(dir + "text.wav");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("hello");
    bad.close();
    test::RunTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=5", "-ac", "1",
                             "-ar", "22050", dir + "mono.wav"});
    test::RunTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=5", "-ac", "2",
                             "-ar", "48000", dir + "song.flac"});
    // A file under four seconds is warned about but still accepted.
    EXPECT_TRUE(OpenRecordingTask(dir + "short.wav").message.contains("shorter than 4 seconds"));
    EXPECT_TRUE(OpenRecordingTask(dir + "short.wav").task.has_value());
    // A file holding five bytes of text is refused outright, with its path quoted.
    EXPECT_EQ(OpenRecordingTask(dir + "text.wav").message,
              "\"" + dir + "text.wav\" is not a wave file.");
    // A mono 22.05 kHz wave is refused rather than converted.
    EXPECT_EQ(OpenRecordingTask(dir + "mono.wav").message,
              "\"" + dir + "mono.wav\" is not in \"Standard / 16-bit Stereo 44.1kHz\" format");
    // Other inputs are decoded and resampled as the recording goes.
    AddedFile flac = OpenRecordingTask(dir + "song.flac");
    ASSERT_TRUE(flac.task.has_value()) << flac.message.toStdString();
    // 5 seconds at 75 blocks a second are 375 blocks; the tolerance of one allows for how the
    // resampled length rounds.
    EXPECT_NEAR(flac.task->blocks, 5 * 75, 1);
    // A header that promises more data than the file has is refused.
    test::WriteWav(dir + "cut.wav", test::Tone(5, 440, 440, 1000));
    QFile cut(dir + "cut.wav");
    // Cutting 5000 bytes leaves a header whose data size runs past the file's end.
    ASSERT_TRUE(cut.resize(cut.size() - 5000));
    EXPECT_FALSE(OpenRecordingTask(dir + "cut.wav").task.has_value());
}

} // namespace
} // namespace vx
