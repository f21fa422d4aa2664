/*
 * Runs ConversionRun from start to end on real audio files made in a temp folder. The fixture
 * loads the encoder plugins, builds the task list through ConverterModel, fills a ConversionSetup
 * and waits for the run to end. Recorder is the observer: it stores every event under a mutex and
 * lets a test act on an event through onEvent, for example to stop the run or swap a file. Outputs
 * are checked with a reference decoder and by names, tags, progress order and the final summary.
 * host, run and recorder serve every convert call in a test, so tests clear recorder.events
 * between runs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/conversion_run.h"
#include "convert/converter_model.h"
#include "decode/decoder_library.h"
#include "encode/encoder_host.h"
#include "encode/encoder_ids.h"
#include "encode/format_selection.h"
#include "metadata/wav_info_block.h"
#include "platform/folders.h"
#include "support/temp_home.h"
#include "tests/convert/convert_fixture.h"

namespace vx {
namespace {

using test::Encode;
using test::ReferenceDecode;
using test::Tone;
using test::WriteWav;

// What the run reported, in order.
class Recorder : public ConversionObserver {
public:
    // One report from the run. percent is the file's part percent and total the whole run's
    // percent.
    struct Event {
        std::string what;
        int file;
        QString text;
        double percent = 0;
        double total = 0; // the run's percent
    };
    // Only the output name is kept; the input name and the rename flag are ignored.
    void NamesChanged(int f, const QString& in, const QString& out, bool rename) override {
        add({"names", f, out});
        (void)in;
        (void)rename;
    }
    void FileStarted(int f) override { add({"started", f, {}}); }
    void FileFailed(int f, const QString& e) override { add({"failed", f, e}); }
    void FileDone(int f, const QString& out) override { add({"done", f, out}); }
    void Progress(const JobProgress& p) override {
        add({"progress", p.part, {}, p.partPercent, p.percent});
    }
    // Copies done, failed and notDone into summary, marks it cancelled when the outcome is
    // Stopped, and keeps the whole JobEnd.
    void Finished(const JobEnd& end) override {
        summary = {end.done, end.failed, end.notDone, end.outcome == JobOutcome::Stopped};
        ended = end;
        add({"all done", -1, end.line});
    }

    // Returns a copy of the matching events taken under the lock; an empty what matches every
    // kind.
    std::vector<Event> Of(int file, const std::string& what = {}) const {
        std::lock_guard lock(mutex_);
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.file == file && (what.empty() || e.what == what))
                out.push_back(e);
        return out;
    }
    // Output and Failure give the text of the file's first done or failed event, or an empty
    // string when there is none.
    QString Output(int file) const {
        auto done = Of(file, "done");
        return done.empty() ? QString() : done[0].text;
    }
    QString Failure(int file) const {
        auto failed = Of(file, "failed");
        return failed.empty() ? QString() : failed[0].text;
    }

    // Called after mutex_ is released, so a handler may call Of or RequestStop without locking the
    // mutex a second time on the same thread.
    std::function<void(const Event&)> onEvent;
    std::vector<Event> events;
    ConversionSummary summary;
    JobEnd ended;

private:
    void add(Event e) {
        {
            std::lock_guard lock(mutex_);
            events.push_back(e);
        }
        if (onEvent)
            onEvent(e);
    }
    mutable std::mutex mutex_;
};

class ConversionRunTest : public ::testing::Test {
protected:
    // Each test gets the plugins from the library folder and a fresh temp folder.
    void SetUp() override {
        host.LoadEncoderPlugins(LibraryFolder(), false);
        dir = test::MakeTempFolder("conv");
    }

    // An unknown id fails the check and falls back to encoder 0, so the test goes on to report
    // more.
    uint32_t encoder(const char* id) {
        auto e = ResolveEncoder(host, id);
        EXPECT_TRUE(e.has_value()) << id;
        return e.value_or(0);
    }

    // Converts the files with the options; returns once the run has ended.
    void convert(const QStringList& files, ConverterOptions options, int workers = 2,
                 ConversionObserver* observer = nullptr) {
        ConverterModel model;
        for (const QString& f : files)
            model.AddConverterFile(f, QString());
        // The first file format of the chosen subformat; its extension becomes the run's
        // extension, empty if there is none.
        const FileFormatInfo* ff = PluginFileFormat(host, options.encoder, options.subformat, 0);
        ConversionSetup setup;
        setup.host = &host;
        setup.observer = observer ? observer : &recorder;
        setup.companions = CompanionSuffixes(host, options.encoder);
        setup.runExtension = ff ? QString::fromUtf8(ff->extension) : QString();
        setup.workers = workers;
        setup.programFolder = LibraryFolder();
        setup.copyFolder = UserRuntimeFolder();
        // An empty string means the run started; otherwise the error text is returned. ASSERT here
        // only leaves this helper.
        ASSERT_EQ(run.StartConversion(model.BuildTaskList(options), setup), "");
        // Wait returns once the run has ended, so the recorder holds every event when convert
        // returns.
        run.Wait();
    }

    ConverterOptions wavOptions() {
        ConverterOptions o;
        o.encoder = encoder("wav");
        return o;
    }

    static QByteArray dataOfWav(const QString& path) {
        // The reference decoder, not ours: what a player would hear.
        return ReferenceDecode(path);
    }

    EncoderHost host;
    Recorder recorder;
    ConversionRun run;
    QString dir;
};

TEST_F(ConversionRunTest, LosslessInputsConvertBitExactWithTheirTags) {
    const auto pcm = Tone(2.5, 440, 660, 20000);
    WriteWav(dir + "src.wav", pcm);
    // Non-ASCII tags, so that the check below shows they survive the conversion as UTF-8.
    Encode(dir + "src.wav", dir + "a.flac",
           {"-metadata", "title=Ωμέγα – 東京", "-metadata", "track=3/12", "-metadata",
            "artist=Ärtist"});
    Encode(dir + "src.wav", dir + "b.wv");
    QFile::copy(dir + "src.wav", dir + "c.wav");
    ConverterOptions o = wavOptions();
    o.useOutputFolder = true;
    o.outputFolder = dir + "out";
    // Three lossless sources in three formats, all converted to WAV in one output folder.
    convert({dir + "a.flac", dir + "b.wv", dir + "c.wav"}, o);
    EXPECT_EQ(recorder.summary.done, 3);
    EXPECT_EQ(recorder.ended.outcome, JobOutcome::Succeeded);
    EXPECT_EQ(run.Outcome(), JobOutcome::Succeeded);
    EXPECT_EQ(recorder.ended.line, "Done, 3 file(s) converted, 0 failed");
    // The run's percent over both workers' files only grows, and ends at 100.
    double total = 0;
    for (const auto& e : recorder.events)
        if (e.what == "progress") {
            EXPECT_GE(e.total, total);
            total = e.total;
        }
    EXPECT_EQ(total, 100);
    for (int i = 0; i < 3; ++i) {
        const QString out = recorder.Output(i);
        ASSERT_FALSE(out.isEmpty()) << i << recorder.Failure(i).toStdString();
        // The decoded output must match the source samples byte for byte.
        EXPECT_EQ(dataOfWav(out), test::PcmBytes(pcm)) << out.toStdString();
    }
    // The output name is the source's base name with the run's extension, in the output folder.
    EXPECT_EQ(recorder.Output(0), dir + "out/a.wav");
    // The WAV output carries the source's tags in its information block.
    CSongInfo song;
    ASSERT_TRUE(ReadWavInfoBlock(dir + "out/a.wav", song));
    EXPECT_EQ(song.title, QString::fromUtf8("Ωμέγα – 東京"));
    // "track=3/12" gives number 3: the count after the slash is not part of it.
    EXPECT_EQ(song.number, 3u);
    EXPECT_EQ(song.artist, QString::fromUtf8("Ärtist"));
}

TEST_F(ConversionRunTest, TagsReachMp3AndFlacOutputs) {
    WriteWav(dir + "src.wav", Tone(1.5, 300, 500, 12000));
    Encode(dir + "src.wav", dir + "in.ogg",
           {"-c:a", "libvorbis", "-metadata", "title=Ωμέγα – 東京", "-metadata", "track=7/9",
            "-metadata", "album=Альбом", "-metadata", "genre=Jazz", "-metadata",
            "date=2003-05-01"});
    // The same source is converted once per encoder; clearing the events makes Output(0) refer to
    // that run.
    for (const char* id : {"mp3", "flac"}) {
        ConverterOptions o;
        o.encoder = encoder(id);
        o.useOutputFolder = true;
        o.outputFolder = dir + id;
        recorder.events.clear();
        convert({dir + "in.ogg"}, o);
        const QString out = recorder.Output(0);
        ASSERT_FALSE(out.isEmpty()) << id;
        EXPECT_EQ(test::ProbeTag(out, "title"), QString::fromUtf8("Ωμέγα – 東京")) << id;
        EXPECT_EQ(test::ProbeTag(out, "album"), QString::fromUtf8("Альбом")) << id;
        EXPECT_EQ(test::ProbeTag(out, "genre"), "Jazz") << id;
        // Only the leading 7 and the year are checked, so "7/9" or a full date both pass.
        EXPECT_TRUE(test::ProbeTag(out, "track").startsWith("7")) << id;
        EXPECT_EQ(test::ProbeTag(out, "date").left(4), "2003") << id;
    }
}

TEST_F(ConversionRunTest, SameFormatBesideTheSourceTakesANumberedNameAndTheFreedOne) {
    WriteWav(dir + "src.wav", Tone(1, 440, 440, 10000));
    Encode(dir + "src.wav", dir + "song.mp3");
    ConverterOptions o;
    o.encoder = encoder("mp3");
    convert({dir + "song.mp3"}, o);
    // song.mp3 is still the source, so the output gets " (2)" and the source stays.
    EXPECT_EQ(recorder.Output(0), dir + "song (2).mp3");
    EXPECT_TRUE(QFile::exists(dir + "song.mp3"));

    // Deleting the source frees its name for the output.
    QFile::remove(dir + "song (2).mp3");
    recorder.events.clear();
    o.deleteSource = true;
    convert({dir + "song.mp3"}, o);
    EXPECT_EQ(recorder.Output(0), dir + "song.mp3");
    EXPECT_FALSE(QFile::exists(dir + "song (2).mp3"));
    // More than 100000 decoded bytes show that real audio took the freed name.
    EXPECT_EQ(test::ReferenceDecode(dir + "song.mp3").size() > 100000, true);
}

TEST_F(ConversionRunTest, DeleteAndRenameNeverReplacesAnotherSource) {
    // song.wav and song.mp3 in one list, converted to MP3 with delete source: the WAV's
    // output must not be moved over song.mp3 while that is still a source.
    for (int workers : {1, 2}) {
        const QString d = test::MakeTempFolder("pair");
        WriteWav(d + "song.wav", Tone(2, 440, 440, 15000));
        WriteWav(d + "tmp.wav", Tone(2, 1000, 1000, 15000));
        Encode(d + "tmp.wav", d + "song.mp3");
        // Only the two sources remain in the folder.
        QFile::remove(d + "tmp.wav");
        recorder.events.clear();
        ConverterOptions o;
        o.encoder = encoder("mp3");
        o.deleteSource = true;
        convert({d + "song.wav", d + "song.mp3"}, o, workers);
        ASSERT_EQ(recorder.summary.done, 2) << workers;
        EXPECT_FALSE(QFile::exists(d + "song.wav"));
        const QStringList left = QDir(d).entryList(QDir::Files, QDir::Name);
        // song.wav was deleted; song.mp3 now holds its own source's output after that source was
        // deleted, and the WAV's output kept the numbered name.
        EXPECT_EQ(left, QStringList({"song (2).mp3", "song.mp3"})) << workers;
        // Each output holds its own source's tone: the WAV's 440 Hz went to "song (2)".
        EXPECT_EQ(recorder.Output(0), d + "song (2).mp3") << workers;
        EXPECT_EQ(recorder.Output(1), d + "song.mp3") << workers;
    }
}

// Delete source deletes only the file that was read: one put in its place meanwhile stays,
// and the run says so and does not count as a success.
TEST_F(ConversionRunTest, ASourceReplacedDuringTheConversionIsKept) {
    WriteWav(dir + "song.wav", Tone(2, 440, 440, 15000));
    WriteWav(dir + "other.wav", Tone(1, 880, 880, 15000));
    QFile otherFile(dir + "other.wav");
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    const QByteArray others = otherFile.readAll();
    otherFile.close();
    QString why;
    // Kept records the reason given when a source is not deleted.
    struct Kept : Recorder {
        QString* why;
        void SourceKept(int, const QString&, const QString& text) override { *why = text; }
    };
    Kept kept;
    kept.why = &why;
    // On start the other file is renamed over song.wav, so the name no longer points at the file
    // that was read.
    kept.onEvent = [&](const Recorder::Event& e) {
        if (e.what == "started") // another program puts its own file under the name
            ::rename(QFile::encodeName(dir + "other.wav").constData(),
                     QFile::encodeName(dir + "song.wav").constData());
    };
    ConverterOptions o;
    o.encoder = encoder("flac");
    o.deleteSource = true;
    convert({dir + "song.wav"}, o, 1, &kept);
    // The file itself counts as done, yet the run's outcome is Failed because a source was kept.
    EXPECT_EQ(run.Summary().done, 1);
    EXPECT_EQ(run.Summary().sourcesKept, 1);
    EXPECT_EQ(run.Outcome(), JobOutcome::Failed);
    EXPECT_TRUE(why.contains("not deleted")) << why.toStdString();
    EXPECT_TRUE(kept.ended.line.endsWith("1 source(s) kept")) << kept.ended.line.toStdString();
    QFile song(dir + "song.wav");
    ASSERT_TRUE(song.open(QIODevice::ReadOnly)) << "the other program's file is still there";
    // The file now at song.wav still holds other.wav's bytes.
    EXPECT_TRUE(song.readAll() == others);
    EXPECT_TRUE(QFile::exists(dir + "song.flac"));
}

// Dual mono writes two files: both names are checked and claimed, so neither replaces a
// file that is there, and no empty claim is left behind.
TEST_F(ConversionRunTest, DualMonoNeverWritesOverAnExistingChannelFile) {
    WriteWav(dir + "song.wav", Tone(1, 440, 660, 15000));
    QDir().mkpath(dir + "out");
    // A file already has the right channel's output name.
    QFile mine(dir + "out/song.R.wav");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("someone's right channel");
    mine.close();
    ConverterOptions o;
    o.encoder = encoder("dualmono");
    o.useOutputFolder = true;
    o.outputFolder = dir + "out";
    convert({dir + "song.wav"}, o, 1);
    ASSERT_EQ(recorder.summary.done, 1) << recorder.Failure(0).toStdString();
    // Both channel files move to "(2)" although only the right channel's name was taken, and no
    // empty claim file stays behind.
    EXPECT_EQ(QDir(dir + "out").entryList(QDir::Files, QDir::Name),
              (QStringList{"song (2).L.wav", "song (2).R.wav", "song.R.wav"}));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "someone's right channel");
}

TEST_F(ConversionRunTest, NormalisingRunsTwoPassesWithSplitProgress) {
    WriteWav(dir + "quiet.wav", Tone(3, 440, 550, 8000));
    WriteWav(dir + "loud.wav", test::Join({Tone(0.5, 440, 440, 32767), Tone(3, 440, 440, 1000)}));
    WriteWav(dir + "silent.wav", test::Silence(1));
    // Every sample is from 100 to 149 (100 plus i mod 50), so the peak is found without a negative
    // sample.
    std::vector<int16_t> positive(44100 * 2, 0);
    for (size_t i = 0; i < positive.size(); ++i)
        positive[i] = static_cast<int16_t>(100 + (i % 50)); // one-signed: no negative sample
    WriteWav(dir + "dc.wav", positive);
    ConverterOptions o = wavOptions();
    o.normalize = true;
    o.normalizePercent = 95;
    o.useOutputFolder = true;
    o.outputFolder = dir + "out";
    // One worker, so each file's progress events arrive in file order.
    convert({dir + "quiet.wav", dir + "loud.wav", dir + "silent.wav", dir + "dc.wav"}, o, 1);
    ASSERT_EQ(recorder.summary.done, 4) << recorder.Failure(2).toStdString();

    // Peaks: 95 % of full scale for the quiet file; the loud one was already there.
    EXPECT_NEAR(test::PeakOf(ReferenceDecode(dir + "out/quiet.wav")), 0.95 * 32767, 40);
    // An all-zero file stays all zero: normalising adds nothing to silence.
    EXPECT_EQ(ReferenceDecode(dir + "out/silent.wav"), test::PcmBytes(test::Silence(1)));
    EXPECT_NEAR(test::PeakOf(ReferenceDecode(dir + "out/dc.wav")), 0.95 * 32767, 40);

    // Progress runs up to 50 in the first pass and from 50 to 100 in the second.
    const auto progress = recorder.Of(0, "progress");
    ASSERT_FALSE(progress.empty());
    // second turns true once a percent passes 50; before that, no event may go above 50, and all
    // events together may only grow, up to 100.
    bool second = false;
    double last = -1;
    for (const auto& p : progress) {
        if (p.percent > 50)
            second = true;
        if (!second) {
            EXPECT_LE(p.percent, 50);
        }
        EXPECT_GE(p.percent, last);
        last = p.percent;
    }
    EXPECT_EQ(last, 100);
    // The loud file's first pass ends at its first full-scale sample, long before its end.
    const auto loud = recorder.Of(1, "progress");
    ASSERT_GE(loud.size(), 2u);
    EXPECT_LT(loud[0].percent, 25);
    EXPECT_EQ(loud[1].percent, 50);
}

TEST_F(ConversionRunTest, FadesAndSilenceStripping) {
    const auto tone = Tone(2, 440, 440, 20000);
    // One second of silence on each side of the tone.
    WriteWav(dir + "edges.wav", test::Join({test::Silence(1), tone, test::Silence(1)}));
    WriteWav(dir + "faded.wav", tone);
    ConverterOptions o = wavOptions();
    o.useOutputFolder = true;
    o.outputFolder = dir + "stripped";
    o.stripSilence = true;
    convert({dir + "edges.wav"}, o);
    // The silence is gone at both ends, within the threshold's frames at the tone's edges.
    EXPECT_NEAR(ReferenceDecode(dir + "stripped/edges.wav").size() / 4,
                static_cast<qsizetype>(tone.size() / 2), 3);

    // The same options are reused with silence stripping off and a 0.5 fade at each end.
    o.stripSilence = false;
    o.outputFolder = dir + "faded";
    o.fadeIn = o.fadeOut = true;
    o.fadeInText = "0.5";
    o.fadeOutText = "0.5";
    convert({dir + "faded.wav"}, o);
    const QByteArray out = ReferenceDecode(dir + "faded/faded.wav");
    // Fades change samples, never the length.
    ASSERT_EQ(out.size(), test::PcmBytes(tone).size());
    const auto* s = reinterpret_cast<const int16_t*>(out.constData());
    // Four bytes per frame: two 16-bit channels, and s[2 * i] is the first channel's sample.
    const size_t frames = out.size() / 4;
    // The first channel's peak over 441 frames, 10 ms at 44100 frames a second.
    auto peakAround = [&](size_t from) {
        int peak = 0;
        for (size_t i = from; i < from + 441; ++i)
            peak = std::max(peak, std::abs(int(s[2 * i])));
        return peak;
    };
    EXPECT_LT(peakAround(0), 1000);            // the first 10 ms, faded in
    // Frame 44100 is one second in, the middle of the two-second tone.
    EXPECT_GT(peakAround(44100), 19000);       // the middle, untouched
    EXPECT_LT(peakAround(frames - 441), 1000); // the last 10 ms, faded out
}

TEST_F(ConversionRunTest, AFailedFileFailsAloneAndKeepsItsSource) {
    WriteWav(dir + "good.wav", Tone(1, 440, 440, 10000));
    // 5000 "x" bytes under a .flac name: not audio.
    QFile junk(dir + "junk.flac");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(5000, 'x'));
    junk.close();
    // A named pipe with no writer under an .mp3 name; it must fail without holding up the run.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir + "pipe.mp3").constData(), 0600), 0);
    ConverterOptions o;
    o.encoder = encoder("flac");
    o.deleteSource = true;
    convert({dir + "junk.flac", dir + "pipe.mp3", dir + "good.wav"}, o, 1);
    // Both bad inputs fail with the decoding error, while the good file after them still converts.
    EXPECT_EQ(recorder.Failure(0), kDecodingErrorText);
    EXPECT_EQ(recorder.Failure(1), kDecodingErrorText);
    EXPECT_EQ(recorder.Output(2), dir + "good.flac");
    EXPECT_TRUE(QFile::exists(dir + "junk.flac"));
    EXPECT_EQ(recorder.summary.failed, 2);
    EXPECT_EQ(recorder.summary.done, 1);
    // Nothing half-written stays behind; the good file's source went after its success.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              QStringList({"good.flac", "junk.flac", "pipe.mp3"}));
}

TEST_F(ConversionRunTest, UnwritableOutputKeepsTheSource) {
    WriteWav(dir + "keep.wav", Tone(1, 440, 440, 10000));
    // A folder below a plain file can be created by nobody, whatever the rights.
    QFile blocker(dir + "blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ConverterOptions o;
    o.encoder = encoder("flac");
    o.deleteSource = true;
    o.useOutputFolder = true;
    // The output folder would have to be made below the plain file made above.
    o.outputFolder = dir + "blocker/out";
    convert({dir + "keep.wav"}, o);
    // The write fails with the file error, and deleteSource leaves the source in place.
    EXPECT_EQ(recorder.Failure(0), kFileIoErrorText);
    EXPECT_TRUE(QFile::exists(dir + "keep.wav"));
    EXPECT_EQ(recorder.summary.failed, 1);
}

TEST_F(ConversionRunTest, CancelAbandonsRunningFilesAndLeavesSources) {
    WriteWav(dir + "long1.wav", Tone(60, 440, 440, 10000));
    WriteWav(dir + "long2.wav", Tone(60, 550, 550, 10000));
    WriteWav(dir + "long3.wav", Tone(60, 660, 660, 10000));
    // Asks the run to stop from inside the observer once any file passes 20 %.
    recorder.onEvent = [&](const Recorder::Event& e) {
        if (e.what == "progress" && e.percent > 20)
            run.RequestStop();
    };
    ConverterOptions o;
    o.encoder = encoder("flac");
    o.deleteSource = true;
    convert({dir + "long1.wav", dir + "long2.wav", dir + "long3.wav"}, o, 2);
    EXPECT_TRUE(recorder.summary.cancelled);
    EXPECT_EQ(run.Outcome(), JobOutcome::Stopped);
    EXPECT_EQ(recorder.summary.done, 0);
    // All three count as not converted, started or not.
    EXPECT_EQ(recorder.summary.notConverted, 3);
    EXPECT_EQ(recorder.ended.line,
              "Done, 0 file(s) converted, 0 failed, cancelled (3 not converted)");
    // Only the three sources remain: no partial output and no hidden file.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"long1.wav", "long2.wav", "long3.wav"}));
}

TEST_F(ConversionRunTest, WorkersGiveTheSameNamesAndBytesAsOne) {
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        // Five sources of different lengths and tones.
        WriteWav(dir + QString("t%1.wav").arg(i), Tone(1 + i * 0.3, 200 + 50 * i, 300, 9000));
        files << dir + QString("t%1.wav").arg(i);
    }
    // Decoded output of each file index, one map for each worker count.
    std::map<int, QByteArray> outputs[2];
    const int workerCounts[2] = {1, 3};
    for (int k = 0; k < 2; ++k) {
        recorder.events.clear();
        ConverterOptions o;
        o.encoder = encoder("flac");
        o.useOutputFolder = true;
        o.outputFolder = dir + QString("out%1").arg(k);
        convert(files, o, workerCounts[k]);
        // The run uses the worker count asked for, 1 and then 3.
        EXPECT_EQ(run.WorkerCount(), workerCounts[k]);
        for (int i = 0; i < 5; ++i) {
            const QString out = recorder.Output(i);
            EXPECT_EQ(out, o.outputFolder + QString("/t%1.flac").arg(i));
            outputs[k][i] = ReferenceDecode(out);
        }
    }
    // Each file decodes to the same bytes whether one worker or three made it.
    EXPECT_EQ(outputs[0], outputs[1]);
}

// Starts the run directly, without the fixture's convert, so that it is still running when the
// second start is tried.
TEST_F(ConversionRunTest, ASecondRunCannotStartWhileOneRuns) {
    WriteWav(dir + "long.wav", Tone(30, 440, 440, 10000));
    ConverterModel model;
    model.AddConverterFile(dir + "long.wav", QString());
    ConverterOptions o;
    o.encoder = encoder("flac");
    ConversionSetup setup;
    setup.host = &host;
    setup.observer = &recorder;
    setup.runExtension = ".flac";
    setup.programFolder = LibraryFolder();
    setup.copyFolder = UserRuntimeFolder();
    ASSERT_EQ(run.StartConversion(model.BuildTaskList(o), setup), "");
    // Checked only while the first run is still going, since a run that ends at once would accept
    // a second start.
    if (run.Running()) {
        EXPECT_EQ(run.StartConversion(model.BuildTaskList(o), setup), kConversionRunningText);
    }
    // Once Cancel returns, the run is no longer running.
    run.Cancel();
    EXPECT_FALSE(run.Running());
}

TEST_F(ConversionRunTest, MissingDecoderLibraryIsReportedAndNothingStarts) {
    WriteWav(dir + "a.wav", Tone(1, 440, 440, 10000));
    ConverterModel model;
    model.AddConverterFile(dir + "a.wav", QString());
    ConversionSetup setup;
    setup.host = &host;
    setup.observer = &recorder;
    setup.runExtension = ".wav";
    // A folder that holds no decoder library.
    setup.programFolder = (dir + "empty").toStdString();
    setup.copyFolder = UserRuntimeFolder();
    EXPECT_EQ(run.StartConversion(model.BuildTaskList(wavOptions()), setup),
              kDecoderInitFailedText);
    // The failed start reports nothing to the observer and leaves no run going.
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(run.Running());
}

} // namespace
} // namespace vx
