// A disc recorded with the real recording job, to be shown and erased.

#include "tests/convert/convert_fixture.h"
#include "writer/device_recording.h"
#include "writer/recording_job.h"
#include "writer_dialog_fixture.h"

namespace vx::test {
namespace {

// Keeps only the last status line, so a failed recording can print why; progress and the job's end
// are ignored.
class QuietObserver : public RecordingObserver {
public:
    void StatusLine(const QString& text, StatusStyle) override { last = text; }
    void Progress(const JobProgress&) override {}
    void Finished(const JobEnd&) override {}
    QString last;
};

} // namespace

// Writes two tones into the test folder, turns each into a recording task, and runs RecordAudioCd
// on a fresh device. The cue file must then exist, which the tests treat as a recorded disc.
void RecorderFolder::burn(const QString& options) {
    WriteWav(dir + "one.wav", Tone(5, 440, 660, 15000));
    WriteWav(dir + "two.wav", Tone(4, 330, 550, 12000));
    auto device = open(options);
    ASSERT_TRUE(device);
    std::vector<RecordingTask> tasks;
    for (const char* file : {"one.wav", "two.wav"}) {
        AddedFile added = OpenRecordingTask(dir + file);
        ASSERT_TRUE(added.task) << added.message.toStdString();
        // All tasks are moved in before any pointer is taken below. Growing the vector later could
        // reallocate it and leave the pointers dangling.
        tasks.push_back(std::move(*added.task));
    }
    DeviceRecording recording(*device);
    RecordingRequest r;
    r.device = &recording;
    r.eject = false;
    for (RecordingTask& t : tasks)
        r.tasks.push_back(&t);
    QuietObserver observer;
    RecordingJob job(std::move(r), observer);
    job.RecordAudioCd();
    ASSERT_TRUE(job.Succeeded()) << observer.last.toStdString();
    ASSERT_TRUE(QFile::exists(cue()));
}

} // namespace vx::test
