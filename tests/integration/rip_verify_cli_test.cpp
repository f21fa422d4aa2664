// vexcord-cli rip checking itself: AccurateRip against a server on loopback that serves a
// record made from the image's own audio, and the rip log beside the files.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "accuraterip_fixture.h"
#include "metadata/accuraterip_checksum.h"
#include "metadata/accuraterip_db.h"
#include "rip_fixture.h"
#include "support/accuraterip_request.h"
#include "support/loopback_http_server.h"

namespace {

using namespace vx;
using namespace vx::test;

// Each test gets a fresh three-track disc, its cue file and an empty output folder from SetUp;
// rip() always writes into whatever out holds at the time, so a test that sets out to a new folder
// before calling it keeps the files and rip.log of each rip apart.
class RipVerifyCli : public ::testing::Test {
protected:
    void SetUp() override {
        disc = ThreeTrackDisc();
        cue = WriteDisc(disc);
        out = MakeTempFolder("verify");
    }
    // Builds on RipArgs (files named by track number, no name lookups), switches off both ID3 tags
    // and switches AccurateRip on against the given loopback server; extra arguments go last,
    // after everything else.
    CliRun rip(const LoopbackHttpServer& server, QStringList extra = {}) {
        return Cli(RipArgs(cue, out, "wav") +
                   QStringList{"--no-id3v1", "--no-id3v2", "--accuraterip", "--accuraterip-server",
                               QString::fromStdString(server.HostPort())} +
                   extra);
    }
    // An absent or unreadable rip.log gives an empty string, so the contains() checks on it fail
    // instead of the test crashing.
    QString logText() const {
        QFile f(out + "rip.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Set by SetUp; out is also reassigned inside tests.
    image::ImageDisc disc;
    QString cue, out;
};

// The expected confidences are 4 + t, so 5, 6 and 7 for tracks 01 to 03; arg(t, 2, 10, '0') pads
// the number to two digits, turning 1 into "01".
TEST_F(RipVerifyCli, EveryTrackAccurateWithItsConfidenceInTheOutputAndTheLog) {
    LoopbackHttpServer server(Database(disc, Serve::Exact));
    const CliRun r = rip(server);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    for (int t = 1; t <= 3; ++t)
        EXPECT_TRUE(r.out.contains(QStringLiteral("Track %1: Accurately ripped (confidence %2)")
                                       .arg(t, 2, 10, QLatin1Char('0'))
                                       .arg(4 + t)))
            << t << r.out.toStdString();
    // A single lookup serves the whole disc, not one request per track.
    EXPECT_EQ(server.Requests().size(), 1u);
    // FilesBelow sorts its list, so this comparison does not depend on the order the files were
    // written; rip.log is there because --no-log is not passed.
    EXPECT_EQ(FilesBelow(out), (QStringList{"01.wav", "02.wav", "03.wav", "rip.log"}));
    const QString log = logText();
    EXPECT_TRUE(log.contains("Read mode: Normal")) << log.toStdString();
    EXPECT_EQ(log.count("AccurateRip: Accurately ripped"), 3) << log.toStdString();
    EXPECT_TRUE(log.contains("3 of 3 tracks ripped, 3 of 3 accurate")) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("File: %1").arg(out + "01.wav")));
}

// Three server behaviours, each in its own block with its own server; the second and third rip
// into fresh folders, so the counts they check come from that rip alone.
TEST_F(RipVerifyCli, AChangedChecksumAnUnknownDiscAndABadReply) {
    {
        LoopbackHttpServer server(Database(disc, Serve::OneTrackChanged));
        const CliRun r = rip(server);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.contains("Track 01: Accurately ripped")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("Track 02: Not accurate")) << r.out.toStdString();
        EXPECT_TRUE(logText().contains("2 of 3 accurate"));
    }
    {
        out = MakeTempFolder("unknown");
        LoopbackHttpServer server(Database(disc, Serve::NotFound));
        const CliRun r = rip(server);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.count("Not in database"), 3) << r.out.toStdString();
    }
    {
        out = MakeTempFolder("cut");
        LoopbackHttpServer server(Database(disc, Serve::CutShort));
        const CliRun r = rip(server);
        // CutShort makes the lookup itself fail, yet the exit status stays 0 and all three files
        // plus the log are still written.
        EXPECT_EQ(r.exitCode, 0) << "the audio is ripped whatever the database says";
        EXPECT_TRUE(r.out.contains("Looking the disc up in AccurateRip... failed"))
            << r.out.toStdString();
        EXPECT_EQ(FilesBelow(out), (QStringList{"01.wav", "02.wav", "03.wav", "rip.log"}));
    }
}

// With --test-and-copy each track is read twice, and its test CRC must equal its copy CRC in the
// log event.
TEST_F(RipVerifyCli, JsonCarriesTheLogAndTheFlagsTurnThingsOff) {
    LoopbackHttpServer server(Database(disc, Serve::Exact));
    const CliRun r = rip(server, {"--json", "--test-and-copy"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonObject log;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        if (o["event"].toString() == "log")
            log = o;
    }
    ASSERT_FALSE(log.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(log["path"].toString(), out + "rip.log");
    const QJsonArray tracks = log["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 3);
    for (const QJsonValue& t : tracks) {
        EXPECT_EQ(t["testCrc"].toString(), t["copyCrc"].toString());
        EXPECT_TRUE(t["accurateRip"].toString().startsWith("Accurately ripped"));
    }

    // Second part: the same server is named but --no-accuraterip is set, so its request count has
    // to stay at the 1 left by the first rip.
    out = MakeTempFolder("off");
    const CliRun quiet = Cli({"rip", "-d", cue, "-o", out, "-t", "<number>", "-e", "wav",
                              "--no-freedb", "--no-cdtext", "--no-accuraterip", "--no-log",
                              "--accuraterip-server", QString::fromStdString(server.HostPort())});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(server.Requests().size(), 1u) << "no lookup without --accuraterip";
    EXPECT_EQ(FilesBelow(out), (QStringList{"01.wav", "02.wav", "03.wav"}));

    // Each of these is rejected as a usage error with exit status 2: an empty value, port 0, port
    // 99999 (above 65535) and a value containing a space.
    for (const char* bad : {"", "host:0", "host:99999", "a b"}) {
        const CliRun r2 = Cli({"rip", "-d", cue, "-o", out, "--accuraterip-server", bad});
        EXPECT_EQ(r2.exitCode, 2) << bad;
        EXPECT_TRUE(r2.err.contains("AccurateRip server")) << bad << r2.err.toStdString();
    }
    // Contradictory flags are also a usage error.
    EXPECT_EQ(Cli({"rip", "-d", cue, "--log", "--no-log"}).exitCode, 2);
}

} // namespace

namespace {

// `offset` finds an offset planted in a simulated drive; the rip with it is accurate.
TEST(OffsetCli, FindsThePlantedOffsetAndTheRipWithItIsAccurate) {
    // Three tracks of 470, 485 and 500 sectors with seeds 7, 8 and 9.
    image::ImageDisc disc;
    disc.title = "Long Tracks";
    for (uint32_t t = 0; t < 3; ++t) {
        image::ImageTrack track;
        track.samples = Music(470 + 15 * t, 7 + t, 20000);
        disc.tracks.push_back(track);
    }
    const QString cue = WriteDisc(disc);
    LoopbackHttpServer server(Database(disc, Serve::Exact));
    const QString at = QString::fromStdString(server.HostPort());
    // One positive and one negative offset; %+d always prints the sign, so the expected text reads
    // "+667 samples" or "-30 samples".
    for (int planted : {667, -30}) {
        SCOPED_TRACE(planted);
        const QString device = QStringLiteral("sim:%1?offset=%2").arg(cue).arg(planted);
        // --store keeps the found offset, and the rips below rely on it because they pass no
        // --offset of their own.
        const CliRun found = Cli({"offset", "-d", device, "--accuraterip-server", at, "--store"});
        ASSERT_EQ(found.exitCode, 0) << found.err.toStdString();
        EXPECT_TRUE(
            found.out.contains(QString::asprintf(": %+d samples (3 of 3 tracks agree", planted)))
            << found.out.toStdString();

        // The stored offset is the drive's from now on: every track accurate.
        const QString out = MakeTempFolder("offset-rip");
        const QStringList rip =
            RipArgs(device, out, "wav") +
            QStringList{"--no-log", "--accuraterip", "--accuraterip-server", at};
        const CliRun accurate = Cli(rip);
        ASSERT_EQ(accurate.exitCode, 0) << accurate.err.toStdString();
        EXPECT_EQ(accurate.out.count("Accurately ripped"), 3) << accurate.out.toStdString();
        // Without it the database tells the shift.
        const CliRun off = Cli(rip + QStringList{"--offset", "0"});
        EXPECT_EQ(off.out.count("Accurately ripped"), 0) << off.out.toStdString();
        EXPECT_TRUE(off.out.contains(QString::number(std::abs(planted)) + " samples"))
            << off.out.toStdString();
    }
    // A disc the server does not know makes offset fail with exit status 1.
    LoopbackHttpServer unknown(Database(disc, Serve::NotFound));
    const CliRun none = Cli(
        {"offset", "-d", cue, "--accuraterip-server", QString::fromStdString(unknown.HostPort())});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("not in the AccurateRip database")) << none.err.toStdString();
}

} // namespace

namespace {

using namespace vx;
using namespace vx::test;

// A server that accepts the connection and never answers: the lookup gives up after the
// network time-out (setting d06), says so, and the rip's result stands.
TEST(RipVerifyTimeout, AServerThatNeverAnswersDoesNotHoldTheRip) {
    // A bare listening socket; the port in address is left zero, so the kernel picks a free one,
    // and getsockname then reads it back.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0); // connections wait in the backlog, never answered
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QString server = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));

    // The setting persists outside this rip, so it is put back to 30 right after the rip and
    // before any check, keeping a failed expectation from leaving later tests with a 2-second
    // limit.
    ASSERT_EQ(Cli({"settings", "set", "d06", "2"}).exitCode, 0);
    const QString cue = WriteDisc(ThreeTrackDisc());
    const QString out = MakeTempFolder("silent-server");
    QElapsedTimer timer;
    timer.start();
    const CliRun r =
        Cli(RipArgs(cue, out, "wav") << "--accuraterip"
                                     << "--accuraterip-server" << server << "--no-log");
    // Measured immediately after the rip returns, before the socket is closed and the setting
    // restored.
    const qint64 ms = timer.elapsed();
    ::close(listener);
    Cli({"settings", "set", "d06", "30"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("no answer for 2 s")) << r.out.toStdString();
    // The bound sits below the 30 seconds the setting is restored to, so a lookup that ignored the
    // 2-second value would fail here.
    EXPECT_LT(ms, 25000);
    EXPECT_EQ(FilesBelow(out), (QStringList{"01.wav", "02.wav", "03.wav"}));
}

} // namespace
