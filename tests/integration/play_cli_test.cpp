// vexcord-cli play on a generated disc, into the null sound output at once: what it plays,
// checked against cd-paranoia's reading of the same disc, what it shows, and its errors.

#include <QProcessEnvironment>

#include "rip_fixture.h"

namespace {

using namespace vx;
using namespace vx::test;

// Each test gets a fresh generated three-track image, written out as a cue sheet, and a capture
// file in its own temporary folder, so bytes captured by one test never reach another.
class PlayCli : public ::testing::Test {
protected:
    void SetUp() override {
        disc = ThreeTrackDisc();
        cue = WriteDisc(disc);
        capture = MakeTempFolder("play") + "out.pcm";
    }

    // Runs vexcord-cli play on the cue sheet, or on device when one is given, with the sound
    // output forced to null through the environment; the exit code is -1 when the process did not
    // exit normally, so a crash never passes as exit 0 or 1.
    CliRun play(const QStringList& extra, const QString& device = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VEXCORD_AUDIO_OUT", "null");
        // Pace 0 lets the null output take the audio as fast as it comes instead of in real time,
        // which keeps a whole disc well within the two-minute wait below.
        env.insert("VEXCORD_NULL_AUDIO_PACE", "0");
        env.insert("VEXCORD_NULL_AUDIO_CAPTURE", capture);
        p.setProcessEnvironment(env);
        p.start(CliPath(), QStringList{"play", "-d", device.isEmpty() ? cue : device} + extra);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // An empty array stands for "nothing was played" when the capture file was never created.
    QByteArray captured() const {
        QFile f(capture);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    image::ImageDisc disc;
    QString cue, capture;
};

TEST_F(PlayCli, PlaysFromTheFirstTrackToTheEndOfTheDisc) {
    const CliRun r = play({});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The capture must equal the three tracks' samples back to back, with nothing between or after
    // them.
    EXPECT_TRUE(captured() == TrackAudio(disc, 0) + TrackAudio(disc, 1) + TrackAudio(disc, 2));
    // Not a terminal: a line as each track starts.
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{"Track 01  00:00 / 00:02", "Track 02  00:00 / 00:01",
                           "Track 03  00:00 / 00:01"}));
}

TEST_F(PlayCli, FromATrackAndATimeAsCdParanoiaReadsTheDisc) {
    const QString ref = MakeTempFolder("ref") + "ref.raw";
    // cd-paranoia's -r writes tracks 2 to 3 as raw samples with no header, so its file compares
    // directly with the capture.
    const CliRun p = RunProgram("cd-paranoia", {"-d", cue, "-r", "2-3", ref});
    ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
    QFile f(ref);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray reference = f.readAll();
    ASSERT_EQ(reference.size(), TrackAudio(disc, 1).size() + TrackAudio(disc, 2).size());

    ASSERT_EQ(play({"--track", "2"}).exitCode, 0);
    EXPECT_TRUE(captured() == reference);
    // Removed so that the next comparison sees only what the second run captured.
    QFile::remove(capture);
    ASSERT_EQ(play({"--track", "2", "--from", "00:01"}).exitCode, 0);
    // 00:01 is one second, 75 sectors of 2352 bytes, so the capture is the reference without its
    // first 176,400 bytes.
    EXPECT_TRUE(captured() == reference.mid(75 * 2352));
}

TEST_F(PlayCli, TheDrivesByteOrderSettingSwapsWhatIsPlayed) {
    // A simulated drive is named after its image: "sim:disc".
    ASSERT_EQ(Cli({"settings", "set", "b0e", "true", "--drive", "sim:disc"}).exitCode, 0);
    ASSERT_EQ(play({"--track", "3"}, "sim:" + cue).exitCode, 0);
    QByteArray expected = TrackAudio(disc, 2);
    // The expected bytes have the two bytes of each 16-bit sample exchanged; the loop stops before
    // a lone last byte.
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
        std::swap(expected[i], expected[i + 1]);
    EXPECT_TRUE(captured() == expected);
}

TEST_F(PlayCli, UnreadableSectorsArePlayedAsSilenceAndFailTheRun) {
    // The error query names a sector of track 3 that the simulated drive fails to read.
    const CliRun r = play({"--track", "3"}, "sim:" + cue + "?error=280");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("could not be read")) << r.err.toStdString();
    // The run fails, yet the capture still has track 3's full length, since the unread sector is
    // played as silence.
    EXPECT_EQ(captured().size(), TrackAudio(disc, 2).size());
}

TEST_F(PlayCli, BadArgumentsAndOutputs) {
    const struct {
        QStringList args;
        int exit;
        const char* message;
    } cases[] = {
        {{"--track", "0"}, 2, "--track"},
        {{"--track", "x"}, 2, "--track"},
        {{"--track", "7"}, 2, "no track 7"},
        {{"--from", "1:75"}, 2, "--from"},
        {{"--from", "09:00"}, 2, "beyond the end"},
        {{"extra"}, 2, ""},
        {{"--output", "no such output, surely"}, 1, "sound output"},
    };
    // The capture file is never removed between cases, so a case that played anything also fails
    // every later case's empty-capture check; an empty message always matches, so for "extra" only
    // the exit code counts.
    for (const auto& c : cases) {
        const CliRun r = play(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(captured().isEmpty()) << c.args.join(' ').toStdString();
    }
    // --list-outputs needs no disc; the null output must be one of the names it prints, one per
    // line.
    const CliRun list = Cli({"play", "--list-outputs"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.out.split('\n', Qt::SkipEmptyParts).contains("null"));
}

} // namespace
