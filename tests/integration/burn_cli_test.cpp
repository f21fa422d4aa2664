// vexcord-cli burn, disc-info, drive-info, erase and recorders on the virtual recorder, with
// the image checked by independent readers (cd-info, cd-paranoia).

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_home.h"
#include "tests/convert/convert_fixture.h"
#include "tests/integration/rip_fixture.h"

namespace vx::test {
namespace {

// Each test gets its own folder holding two WAV tones and an MP3 that lame makes from a third
// tone; the virtual recorder writes its disc into the same folder, so disc.cue exists only after a
// burn that really wrote.
class BurnCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempFolder("burncli");
        WriteWav(dir + "one.wav", Tone(5, 440, 660, 15000));
        WriteWav(dir + "src.wav", Tone(4.5, 880, 220, 10000));
        // The MP3 carries title and artist tags (--tt, --ta), which the burn below uses as CD-Text
        // for track 2.
        RunTool("lame", {"--silent", "-b", "192", "--tt", "Zwei", "--ta", "Die Band",
                         dir + "src.wav", dir + "two.mp3"});
        WriteWav(dir + "three.wav", Tone(6, 250, 500, 20000));
    }
    // The recorder is named by a "virtual:" folder path followed by query-style options joined
    // with "&".
    QString recorder(const QString& options = "media=cdr") const {
        return "virtual:" + dir + "disc?" + options;
    }
    QString cue() const { return dir + "disc.cue"; }

    QString dir;
};

// Burns two WAVs and an MP3 with CD-Text and --verify, then checks the result with cd-info and
// cd-paranoia, and finally checks that the disc now reports as complete and refuses another burn.
TEST_F(BurnCli, AMixOfWavAndMp3ReadsBackWithPeersAndVerifies) {
    const CliRun run =
        Cli({"burn", "-r", recorder(), "--cdtext", "--album", "Das Album", "--artist", "Die Band",
             "--title", "1=Eins", "--verify", dir + "one.wav", dir + "two.mp3", dir + "three.wav"});
    // Both the output and the error stream are printed if the burn fails.
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("CD Created Successfully"));
    for (const char* t : {"Track 01: verified", "Track 02: verified", "Track 03: verified"})
        EXPECT_TRUE(run.out.contains(t)) << run.out.toStdString();

    // cd-info lists the tracks where the cue sheet put them, and the CD-Text.
    QByteArray info;
    ASSERT_TRUE(RunTool("cd-info", {"--no-header", "-i", cue()}, &info));
    const QString text = QString::fromUtf8(info);
    // Track 1 starts at 00:02:00, and the five-second first track puts track 2 at 00:07:00 (2 +
    // 5).
    EXPECT_TRUE(text.contains("1: 00:02:00")) << text.toStdString();
    EXPECT_TRUE(text.contains("2: 00:07:00")) << text.toStdString();
    for (const char* s : {"TITLE: Das Album", "PERFORMER: Die Band", "TITLE: Eins", "TITLE: Zwei"})
        EXPECT_TRUE(text.contains(s)) << s;

    // cd-paranoia returns each WAV's samples exactly, and the MP3's decode.
    const std::pair<int, QByteArray> expected[] = {{1, PcmBytes(Tone(5, 440, 660, 15000))},
                                                   {2, ReferenceDecode(dir + "two.mp3")},
                                                   {3, PcmBytes(Tone(6, 250, 500, 20000))}};
    // cd-paranoia reads each track from the cue sheet into its own WAV, which is then compared
    // byte for byte.
    for (const auto& [track, pcm] : expected) {
        const QString ref = dir + QString("ref%1.wav").arg(track);
        const CliRun p =
            RunProgram("cd-paranoia", {"-d", cue(), "-w", QString::number(track), ref});
        ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
        const QByteArray got = WavData(ref);
        // Only whole 2352-byte sectors are compared; for example, 2400 bytes of samples round down
        // to 2352.
        const qsizetype whole = pcm.size() / 2352 * 2352;
        EXPECT_EQ(got.size(), whole) << track;
        EXPECT_TRUE(got == pcm.left(whole)) << "track " << track;
    }

    // The disc is closed now: information says so, and another burn is refused.
    const CliRun disc = Cli({"disc-info", "-r", recorder(), "--json"});
    ASSERT_EQ(disc.exitCode, 0) << disc.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(disc.out.toUtf8()).object();
    EXPECT_EQ(o["Disc Status"].toString(), "Complete");
    EXPECT_EQ(o["tracks"].toArray().size(), 3);
    // A closed disc must refuse a further burn with exit code 1.
    const CliRun again = Cli({"burn", "-r", recorder(), dir + "one.wav"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("Non-recordable Disc")) << again.err.toStdString();
}

// Each case burns the same two WAVs: the first four options make the burn fail with exit 1, and
// the last runs a --test simulation with exit 0. In every case no cue sheet may be left behind.
TEST_F(BurnCli, FaultsAndTestWritesLeaveTheDiscBlank) {
    const struct {
        const char* options;
        QStringList extra;
        int exitCode;
        const char* text;
    } cases[] = {
        {"media=cdr&reject-cue=1", {}, 1, "ERROR: Cue Sheet not accepted by the drive"},
        {"media=cdr&write-error=300", {}, 1, "ERROR: Write error"},
        {"media=cdr&no-disc=1", {}, 1, "No disc"},
        {"media=cdr&blocks=600", {}, 1, "do not fit on the disc"},
        {"media=cdr", {"--test"}, 0, "a simulation: nothing was written"},
    };
    for (const auto& c : cases) {
        // The extra arguments go between the recorder and the files.
        const CliRun run = Cli(QStringList{"burn", "-r", recorder(c.options)} + c.extra +
                               QStringList{dir + "one.wav", dir + "three.wav"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.options;
        EXPECT_TRUE((run.out + run.err).contains(c.text))
            << c.options << ": " << (run.out + run.err).toStdString();
        EXPECT_FALSE(QFile::exists(cue())) << c.options;
    }
}

TEST_F(BurnCli, EraseDriveInfoAndTheRecorderList) {
    // A CD-R cannot be erased; a written CD-RW can, once.
    const CliRun cdr = Cli({"erase", "-r", recorder("media=cdr")});
    EXPECT_EQ(cdr.exitCode, 1);
    EXPECT_TRUE(cdr.err.contains("Disc is already empty.")) << cdr.err.toStdString();
    // The CD-RW burn has to succeed before the erase steps mean anything.
    ASSERT_EQ(Cli({"burn", "-r", recorder("media=cdrw"), dir + "one.wav"}).exitCode, 0);
    // The folder now holds a written disc; opened as media=cdr, the erase asks for a CD-RW
    // instead.
    const CliRun closedCdr = Cli({"erase", "-r", recorder("media=cdr")});
    EXPECT_TRUE(closedCdr.err.contains("Please insert a CD-RW disc."))
        << closedCdr.err.toStdString();
    const CliRun erase = Cli({"erase", "-r", recorder("media=cdrw")});
    EXPECT_EQ(erase.exitCode, 0) << erase.err.toStdString();
    EXPECT_TRUE(erase.out.contains("CD-RW erasure completed."));
    EXPECT_FALSE(QFile::exists(cue()));
    // A second erase finds the disc empty, so one write allows one erase.
    const CliRun empty = Cli({"erase", "-r", recorder("media=cdrw")});
    EXPECT_TRUE(empty.err.contains("Disc is already empty."));

    // drive-info prints tab-separated name and value lines.
    const CliRun drive = Cli({"drive-info", "-r", recorder("media=cdrw")});
    ASSERT_EQ(drive.exitCode, 0);
    EXPECT_TRUE(drive.out.contains("Driver\tMMC"));
    EXPECT_TRUE(drive.out.contains("CD-RW Write\tYes"));

    // The user's recorder list names the virtual recorders.
    QFile list(TempHome() + ".config/Quillbent/recorders.txt");
    // The recorder list in the temporary home holds one entry per line, here following a line that
    // starts with "#".
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("# mine\n" + recorder("media=cdrw") + "\n").toUtf8());
    list.close();
    const CliRun listed = Cli({"recorders", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QJsonArray a = QJsonDocument::fromJson(listed.out.toUtf8()).array();
    bool found = false;
    // Passes if any listed recorder's path equals the virtual recorder's spec.
    for (const auto& v : a)
        found |= v.toObject()["path"].toString() == recorder("media=cdrw");
    EXPECT_TRUE(found) << listed.out.toStdString();
}

// Each bad argument must give a nonzero exit and an error message; the refused group below must
// exit with exactly 2, with its own message. None of them may leave a cue sheet.
TEST_F(BurnCli, BadArgumentsExitWithTwo) {
    // A file named .wav that holds plain text, not audio.
    QFile text(dir + "notes.wav");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio");
    text.close();
    const QStringList cases[] = {
        {"burn", "-r", recorder()},
        {"burn", "-r", recorder(), dir + "notes.wav"},
        {"burn", "-r", recorder(), "--title", "5=X", dir + "one.wav"},
        {"burn", "-r", recorder(), "--speed", "3", dir + "one.wav"},
        {"burn", "-r", "virtual:" + dir + "d?media=dvd", dir + "one.wav"},
    };
    for (const QStringList& args : cases) {
        const CliRun run = Cli(args);
        EXPECT_NE(run.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(cue()));

    // A FIFO would block the reader for ever; a test write has nothing to read back.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "pipe.wav").constData(), 0600), 0);
    struct Refused {
        QStringList args;
        const char* message;
    };
    const Refused refused[] = {
        {{"burn", "-r", recorder(), dir + "pipe.wav"}, "is not a plain file"},
        {{"burn", "-r", recorder(), "--test", "--verify", dir + "one.wav"},
         "--test and --verify exclude each other"},
        {{"burn", "-r", "virtual:" + dir + "d?colour=red", dir + "one.wav"}, "'colour'"},
        {{"disc-info", "-r", "virtual:" + dir + "d?minutes=-1"}, "cannot open recorder"},
    };
    for (const Refused& c : refused) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(cue()));
}

} // namespace
} // namespace vx::test
