// vexcord-cli convert end to end: inputs made by the reference tools, outputs checked with
// the reference decoder, faults and hostile names, signals.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_home.h"
#include "tests/convert/convert_fixture.h"
#include "tests/integration/rip_fixture.h"

namespace vx::test {
namespace {

// Lists files only, never folders, and includes hidden and system ones, so a dot-file left behind
// by the CLI shows up in the comparisons; the result is sorted by name, which lets tests compare
// it to a literal list.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Turns the CLI's --json output into one object per non-empty line; a line that is not a JSON
// object becomes an empty QJsonObject rather than being dropped, so it matches no "event" value.
QList<QJsonObject> Events(const QString& out) {
    QList<QJsonObject> events;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        events << QJsonDocument::fromJson(line.toUtf8()).object();
    return events;
}

class ConvertCli : public ::testing::Test {
protected:
    // Every test gets its own temporary folder and a WAV of silence, tone and silence; the samples
    // stay in pcm so lossless outputs can be compared with them byte for byte. Paths are built by
    // appending names straight to dir.
    void SetUp() override {
        dir = MakeTempFolder("cvcli");
        pcm = Join({Silence(0.2), Tone(2.3, 440, 660, 18000), Silence(0.2)});
        WriteWav(dir + "pcm.wav", pcm);
    }
    QString dir;
    std::vector<int16_t> pcm;
};

TEST_F(ConvertCli, EveryInputTypeDecodesAsTheReferenceDecoderDoes) {
    struct Input {
        const char* name;
        QString program;
        QStringList args; // %i the WAV, %o the output
        bool lossless;
    };
    // Every entry shares the stem "a", so the single conversion run below produces colliding
    // output names and has to number them.
    const Input inputs[] = {
        {"a.wav", "cp", {"%i", "%o"}, true},
        {"a.flac", "flac", {"-s", "-f", "-o", "%o", "%i"}, true},
        {"a.wv", "ffmpeg", {"-v", "error", "-i", "%i", "-c:a", "wavpack", "%o"}, true},
        {"a.mp3", "lame", {"--silent", "-V", "2", "%i", "%o"}, false},
        {"a.mp2", "ffmpeg", {"-v", "error", "-i", "%i", "-c:a", "mp2", "%o"}, false},
        {"a.mp1", "ffmpeg", {"-v", "error", "-i", "%i", "-c:a", "mp2", "-f", "mp2", "%o"}, false},
        {"a.ogg", "oggenc", {"-Q", "-o", "%o", "%i"}, false},
        {"a.opus", "opusenc", {"--quiet", "%i", "%o"}, false},
        {"a.m4a", "ffmpeg", {"-v", "error", "-i", "%i", "-c:a", "aac", "%o"}, false},
        {"a.mp4", "ffmpeg", {"-v", "error", "-i", "%i", "-c:a", "aac", "%o"}, false},
        {"a.aac", "ffmpeg", {"-v", "error", "-i", "%i", "-c:a", "aac", "-f", "adts", "%o"}, false},
        {"a.wma", "ffmpeg", {"-v", "error", "-i", "%i", "-c:a", "wmav2", "%o"}, false},
    };
    const QString in = dir + "in/";
    QDir().mkpath(in);
    QStringList paths;
    for (const Input& i : inputs) {
        QStringList args;
        // Taken by value so that replace() edits a copy and the table keeps its %i and %o
        // placeholders for the next input.
        for (QString a : i.args)
            args << a.replace("%i", dir + "pcm.wav").replace("%o", in + i.name);
        // A missing or failing external encoder stops the test here, with the input's name in the
        // message.
        ASSERT_TRUE(RunTool(i.program, args)) << i.name;
        paths << in + i.name;
    }
    // All inputs go into one run, in table order, which is what the numbered output names below
    // depend on.
    const CliRun run =
        Cli(QStringList{"convert", "-e", "wav", "-o", dir + "out", "--quiet"} + paths);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    for (const Input& i : inputs) {
        const QString name = i.name;
        // Several inputs share a stem: the first takes a.wav, the others numbered names.
        QString out;
        for (const QString& line : QStringList{})
            (void)line;
        const QByteArray reference = ReferenceDecode(in + name);
        // Find the output that came from this input by its position in the list.
        const int index = static_cast<int>(&i - inputs);
        out = dir + "out/" + (index == 0 ? QString("a.wav") : QString("a (%1).wav").arg(index + 1));
        const QByteArray got = WavData(out);
        // The size is checked separately so that a length mismatch is reported on its own, apart
        // from a content difference.
        EXPECT_EQ(got.size(), reference.size()) << name.toStdString();
        EXPECT_TRUE(got == reference) << name.toStdString() << ": differs from ffmpeg's decode";
        // Lossy inputs need only match the reference decode; lossless ones must also give back the
        // exact original samples.
        if (i.lossless) {
            EXPECT_TRUE(got == PcmBytes(pcm)) << name.toStdString();
        }
    }
}

TEST_F(ConvertCli, ApeAndVqfWithoutAnEncoderOnThisSystemFailCleanly) {
    // No Debian package writes either format; junk named so must fail alone, never hang.
    for (const char* name : {"x.ape", "x.vqf"}) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 copies of one byte: content that no decoder should accept as audio.
        f.write(QByteArray(4096, '\x33'));
    }
    // The output option comes after the inputs, and the valid WAV comes last, so a failure on the
    // junk files must not stop it.
    const CliRun run = Cli({"convert", "-e", "wav", "--json", dir + "x.ape", dir + "x.vqf",
                            dir + "pcm.wav", "-o", dir + "out"});
    EXPECT_EQ(run.exitCode, 1);
    int failed = 0, done = 0;
    for (const QJsonObject& e : Events(run.out)) {
        // A comparison gives true or false, which adds 1 or 0. Two "failed" and one "done" means
        // each junk file failed on its own while pcm.wav converted.
        failed += e["event"] == "failed";
        done += e["event"] == "done";
    }
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(done, 1);
}

// Names that look like an option, like URL or protocol prefixes, and one holding a newline; each
// must be read as a plain local file.
TEST_F(ConvertCli, HostileNamesArePlainFiles) {
    const QStringList names = {"-lead.wav", "http:x.wav", "new\nline.wav", "file:y.wav",
                               "concat:a.wav"};
    for (const QString& n : names)
        ASSERT_TRUE(QFile::copy(dir + "pcm.wav", dir + n));
    // "--" ends option parsing, so "-lead.wav" is taken as a file. There is no -o, so outputs land
    // next to their sources.
    QStringList args = {"convert", "-e", "flac", "--json", "--"};
    for (const QString& n : names)
        args << dir + n;
    const CliRun run = Cli(args);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Output names lose the reserved characters (":"), and each output holds its audio.
    QStringList outputs;
    // mid(dir.size()) strips the folder prefix, so dir + "httpx.flac" becomes "httpx.flac".
    for (const QJsonObject& e : Events(run.out))
        if (e["event"] == "done")
            outputs << e["output"].toString().mid(dir.size());
    outputs.sort();
    // Sorted by UTF-16 code unit: '-' comes before the letters. The colons are gone, so "http:x"
    // becomes "httpx" and "concat:a" becomes "concata".
    EXPECT_EQ(outputs, QStringList({"-lead.flac", "concata.flac", "filey.flac", "httpx.flac",
                                    "new\nline.flac"}));
    // FLAC is lossless, so each output must decode to exactly the original samples.
    for (const QString& out : outputs)
        EXPECT_EQ(ReferenceDecode(dir + out), PcmBytes(pcm)) << out.toStdString();
}

TEST_F(ConvertCli, AFifoFailsAtOnce) {
    // A FIFO with no writer, under an audio file name; a reader that simply opened it would wait,
    // so the run must end with a decoding error instead.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir + "x.mp3").constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    const CliRun run = Cli({"convert", "-e", "wav", "--json", dir + "x.mp3"});
    EXPECT_EQ(run.exitCode, 1);
    // The whole run must finish within 30000 ms.
    EXPECT_LT(clock.elapsed(), 30000);
    bool failed = false;
    // The event type and the exact message must both appear in the same event.
    for (const QJsonObject& e : Events(run.out))
        failed |= e["event"] == "failed" && e["error"] == "Error while decoding";
    EXPECT_TRUE(failed) << run.out.toStdString();
}

TEST_F(ConvertCli, FoldersKeepTheirLayoutBelowTheOutputFolder) {
    QDir().mkpath(dir + "music/sub");
    // A hidden folder below the input folder; its c.wav must not be converted.
    QDir().mkpath(dir + "music/.cache");
    QFile::copy(dir + "pcm.wav", dir + "music/a.wav");
    QFile::copy(dir + "pcm.wav", dir + "music/sub/b.wav");
    QFile::copy(dir + "pcm.wav", dir + "music/.cache/c.wav");
    const CliRun run =
        Cli({"convert", "-e", "flac", "-o", dir + "out", "--jobs", "2", dir + "music"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Paths come back relative to the output folder, with a leading slash. Only a.flac and
    // sub/b.flac are expected, so .cache was skipped.
    EXPECT_EQ(FilesBelow(dir + "out"), QStringList({"/a.flac", "/sub/b.flac"}));
    // Without --json or --quiet, the plain-text summary on standard output gives the counts.
    EXPECT_TRUE(run.out.contains("Done, 2 file(s) converted, 0 failed")) << run.out.toStdString();
}

TEST_F(ConvertCli, BadArgumentsExitWithTwo) {
    // No inputs, zero jobs, a normalize level above 100, a non-numeric fade, an unknown encoder, a
    // missing file and an unsupported file type.
    const QStringList cases[] = {
        {"convert"},
        {"convert", "--jobs", "0", dir + "pcm.wav"},
        {"convert", "--normalize", "101", dir + "pcm.wav"},
        {"convert", "--fade-in", "x", dir + "pcm.wav"},
        {"convert", "-e", "nosuchencoder", dir + "pcm.wav"},
        {"convert", dir + "missing.wav"},
        {"convert", dir + "notes.txt"},
    };
    // notes.txt is made empty before the loop so that its case tests the file type, not whether
    // the file exists.
    QFile notes(dir + "notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    for (const QStringList& args : cases) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << args.join(' ').toStdString();
    }
    // No rejected run may leave an output or temporary file in dir.
    EXPECT_EQ(FilesIn(dir), QStringList({"notes.txt", "pcm.wav"}));
}

TEST_F(ConvertCli, DeleteSourceReplacesTheSourceWithItsConversion) {
    QFile::copy(dir + "pcm.wav", dir + "song.wav");
    const CliRun run =
        Cli({"convert", "-e", "flac", "--delete-source", "--json", dir + "song.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // song.wav is gone, song.flac stands beside it and pcm.wav is untouched.
    EXPECT_EQ(FilesIn(dir), QStringList({"pcm.wav", "song.flac"}));
    const auto events = Events(run.out);
    ASSERT_FALSE(events.isEmpty());
    // The JSON stream begins with "started" and ends with "finished", which carries the count
    // converted.
    EXPECT_EQ(events.front()["event"], "started");
    EXPECT_EQ(events.back()["event"], "finished");
    EXPECT_EQ(events.back()["converted"], 1);
}

// Several long files converting when the program is stopped.
class ConvertCliStopped : public ConvertCli {
protected:
    void SetUp() override {
        ConvertCli::SetUp();
        for (int i = 0; i < 4; ++i) {
            // Four 90-second tones with different parameters, long enough to still be converting
            // when the signal arrives.
            WriteWav(dir + QString("long%1.wav").arg(i), Tone(90, 300 + 100 * i, 500, 12000));
            sources << dir + QString("long%1.wav").arg(i);
        }
        // The original bytes are kept so that any source still present afterwards can be checked
        // as unchanged.
        for (const QString& s : sources) {
            QFile f(s);
            f.open(QIODevice::ReadOnly);
            sourceBytes << f.readAll();
        }
    }

    // Starts the conversion and sends the signal once the first file is under way.
    void runAndSignal(int sig) {
        QProcess p;
        // Two jobs with --delete-source, so a signal can land while sources are due to be removed.
        p.start(CliPath(),
                QStringList{"convert", "-e", "mp3", "--delete-source", "--json", "--jobs", "2"} +
                    sources);
        ASSERT_TRUE(p.waitForStarted());
        QByteArray out;
        // Collects output until a "progress" event appears or 30 s pass with no data; the signal
        // is sent either way.
        while (!out.contains("\"progress\"") && p.waitForReadyRead(30000))
            out += p.readAllStandardOutput();
        ::kill(static_cast<pid_t>(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(60000));
        // Death by signal gives CrashExit, which is recorded as -1. A signal the CLI handles gives
        // a normal exit with its own code.
        exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // What was read before the signal, followed by whatever remained buffered.
        output = out + p.readAllStandardOutput();
    }

    void expectNothingLost() {
        for (int i = 0; i < sources.size(); ++i) {
            // Each decoded 4 bytes counts as one frame; 90 s at 44100 Hz is 3,969,000 frames, and
            // 2000 frames of slack are allowed.
            const QString mp3 = dir + QString("long%1.mp3").arg(i);
            // A surviving source must be byte-identical. A missing source is allowed only when its
            // MP3 exists and is complete.
            if (QFile::exists(sources[i])) {
                QFile f(sources[i]);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), sourceBytes[i]) << i;
            }
            // Whatever has a final name is whole; a missing source has its whole conversion.
            if (QFile::exists(mp3))
                EXPECT_NEAR(ReferenceDecode(mp3).size() / 4, 90 * 44100, 2000) << i;
            else
                EXPECT_TRUE(QFile::exists(sources[i])) << i;
        }
    }

    QStringList sources;
    QList<QByteArray> sourceBytes;
    // -1 stands for an abnormal exit; otherwise this is the CLI's own exit code.
    int exitCode = 0;
    QByteArray output;
};

TEST_F(ConvertCliStopped, InterruptAbandonsRunningFilesAndKeepsSources) {
    runAndSignal(SIGINT);
    EXPECT_EQ(exitCode, 1);
    // The JSON output must report the run as cancelled.
    EXPECT_TRUE(output.contains("\"cancelled\":true")) << output.toStdString();
    expectNothingLost();
    // Nothing half-written is left, not even hidden.
    for (const QString& f : FilesIn(dir))
        EXPECT_FALSE(f.endsWith(".part")) << f.toStdString();
}

TEST_F(ConvertCliStopped, KillLeavesEverySourceAndNoPartialOutputUnderItsName) {
    runAndSignal(SIGKILL);
    // SIGKILL cannot be handled, so only the invariants in expectNothingLost are checked, not a
    // missing ".part".
    EXPECT_EQ(exitCode, -1);
    expectNothingLost();
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

// Two runs at once aiming at one output name (and deleting their sources): each takes a
// name of its own on the disk, so both songs are there, each once.
TEST_F(ConvertCli, TwoRunsAtOnceNeverShareAnOutputName) {
    QDir().mkpath(dir + "a");
    QDir().mkpath(dir + "b");
    // Different pitches, so each decoded output shows which source it came from.
    const auto first = Tone(4, 440, 440, 15000), second = Tone(4, 550, 550, 15000);
    // Sources are rewritten every round because --delete-source removes them; each round uses a
    // new output folder.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QString out = dir + QStringLiteral("out%1/").arg(round);
        WriteWav(dir + "a/x.wav", first);
        WriteWav(dir + "b/x.wav", second);
        QProcess one, two;
        const QStringList common = {"convert",         "-e",     "flac", "-o", out,
                                    "--delete-source", "--quiet"};
        // Both runs start before either is waited on, so they race for x.flac.
        one.start(CliPath(), common + QStringList{dir + "a/x.wav"});
        two.start(CliPath(), common + QStringList{dir + "b/x.wav"});
        ASSERT_TRUE(one.waitForFinished(60000));
        ASSERT_TRUE(two.waitForFinished(60000));
        EXPECT_EQ(one.exitCode(), 0) << one.readAllStandardError().toStdString();
        EXPECT_EQ(two.exitCode(), 0) << two.readAllStandardError().toStdString();
        // Exactly two names: one run got x.flac and the other the numbered name, with no third
        // file and no leftovers.
        EXPECT_EQ(FilesIn(out), (QStringList{"x (2).flac", "x.flac"}));
        const QByteArray x = ReferenceDecode(out + "x.flac"),
                         x2 = ReferenceDecode(out + "x (2).flac");
        const QByteArray a = PcmBytes(first), b = PcmBytes(second);
        // Either run may win the plain name, so both pairings are accepted.
        EXPECT_TRUE((x == a && x2 == b) || (x == b && x2 == a)) << "each song once";
    }
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

// A FLAC cut short (its STREAMINFO states 10 s, the file holds about 1.5 s: `flac -t`
// fails it) is no shorter song: it fails, nothing is written, the source stays.
TEST_F(ConvertCli, ASourceCutShortFailsAndIsKept) {
    WriteWav(dir + "ten.wav", Tone(10, 440, 440, 15000));
    Encode(dir + "ten.wav", dir + "whole.flac");
    QFile whole(dir + "whole.flac");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(dir + "cut.flac");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Keeps the first sixth of the encoded bytes, so the header promises more audio than the file
    // holds.
    cut.write(whole.read(whole.size() / 6));
    cut.close();
    // Checks that the damage is real to flac's own test mode, not just to the converter.
    ASSERT_NE(RunProgram("flac", {"-t", "-s", dir + "cut.flac"}).exitCode, 0)
        << "the reference decoder sees the damage too";
    const CliRun run = Cli({"convert", "-e", "wav", "-o", dir + "out", "--delete-source",
                            dir + "cut.flac", dir + "whole.flac"});
    EXPECT_EQ(run.exitCode, 1);
    // Without --quiet, the reason is printed on standard output as "Error: <path>: <reason>".
    EXPECT_TRUE(run.out.contains("Error: " + dir + "cut.flac: Error while decoding"))
        << run.out.toStdString();
    // --delete-source must not remove a source whose conversion failed.
    EXPECT_TRUE(QFile::exists(dir + "cut.flac"));
    // The good file converted, and no partial cut.wav was left.
    EXPECT_EQ(FilesIn(dir + "out"), QStringList{"whole.wav"});

    // Quiet keeps the reason, on standard error.
    const CliRun quiet =
        Cli({"convert", "-e", "wav", "-o", dir + "out2", "--quiet", dir + "cut.flac"});
    // A single failed input still makes the exit code 1.
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_TRUE(quiet.err.contains(dir + "cut.flac: Error while decoding"))
        << quiet.err.toStdString();
}

} // namespace
} // namespace vx::test
