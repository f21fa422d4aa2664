// vexcord-cli's real-drive path (libcdio's Linux driver, MMC commands through the kernel)
// on the tests' emulated drive: an LD_PRELOAD library that makes a path outside /dev a
// drive holding an image. Checked against the image itself and against cd-paranoia on the
// same drive.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "accuraterip_fixture.h"
#include "rip_fixture.h"

namespace {

using namespace vx;
using namespace vx::test;

QJsonObject jsonOf(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

class EmulatedDriveCli : public ::testing::Test {
protected:
    void SetUp() override {
        disc = ThreeTrackDisc();
        disc.catalog = "0724384960650";
        disc.tracks[0].isrc = "GBAYE6700012";
        disc.tracks[2].isrc = "USRC17607839";
        cue = WriteDisc(disc);
        const QString folder = MakeTempFolder("emu");
        device = folder + "drives/sr7"; // no such file: the emulation makes it a drive
        failedReads = folder + "failed-reads";
        config = folder + "config/";
        QDir().mkpath(config + "Quillbent");
    }

    QProcessEnvironment environment(const QStringList& extra) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", ProgramFolderPath() + "libvexcord_emulated_drive.so");
        env.insert("VEXCORD_EMU_DEVICE", device);
        env.insert("VEXCORD_EMU_IMAGE", cue);
        env.insert("VEXCORD_EMU_FAILED_READS", failedReads);
        env.insert("XDG_CONFIG_HOME", config);
        for (const QString& pair : extra)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        return env;
    }

    CliRun run(const QString& program, const QStringList& args, const QStringList& extra = {}) {
        QFile::remove(failedReads);
        QProcess p;
        p.setProcessEnvironment(environment(extra));
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    CliRun cli(const QStringList& args, const QStringList& extra = {}) {
        return run(CliPath(), args, extra);
    }

    int failedReadCount() const {
        QFile f(failedReads);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }

    image::ImageDisc disc;
    QString cue, device, failedReads, config;
};

// The drive is found by the drive list, with its path and the speeds it reports; its TOC,
// catalogue number and ISRCs are the image's, in every TOC mode.
TEST_F(EmulatedDriveCli, DrivesAndTocAreTheImages) {
    QFile list(config + "Quillbent/drives.txt");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(device.toUtf8() + "\n");
    list.close();
    const CliRun drives = cli({"drives", "--json"}, {"VEXCORD_EMU_MAX_SPEED=24"});
    ASSERT_EQ(drives.exitCode, 0) << drives.err.toStdString();
    const QJsonObject first =
        QJsonDocument::fromJson(drives.out.toUtf8()).array().at(0).toObject();
    EXPECT_EQ(first["device"].toString(), device);
    EXPECT_EQ(first["speeds"].toArray(),
              QJsonArray({"Max", "24x", "16x", "12x", "8x", "4x", "1x"}));

    const CliRun image = cli({"toc", "-d", cue, "--json", "--no-freedb", "--mode", "normal"});
    ASSERT_EQ(image.exitCode, 0) << image.err.toStdString();
    const QJsonObject want = jsonOf(image.out);
    EXPECT_EQ(want["mcn"].toString(), "0724384960650");
    for (const char* mode : {"auto", "normal", "session", "subcode"}) {
        SCOPED_TRACE(mode);
        const CliRun r = cli({"toc", "-d", device, "--json", "--no-freedb", "--mode", mode});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject got = jsonOf(r.out);
        EXPECT_EQ(got["leadOutLba"], want["leadOutLba"]);
        EXPECT_EQ(got["mcn"], want["mcn"]);
        // The sub-code walk steps a second at a time: these tracks are too short for it.
        if (QString(mode) != "subcode") {
            EXPECT_EQ(got["freedbDiscId"], want["freedbDiscId"]);
            EXPECT_EQ(got["tracks"], want["tracks"]);
        }
    }
    const QJsonArray tracks = want["tracks"].toArray();
    EXPECT_EQ(tracks.at(0).toObject()["isrc"].toString(), "GBAYE6700012");
    EXPECT_FALSE(tracks.at(1).toObject().contains("isrc"));
    EXPECT_EQ(tracks.at(2).toObject()["isrc"].toString(), "USRC17607839");

    const CliRun empty = cli({"toc", "-d", device, "--no-freedb"}, {"VEXCORD_EMU_NO_DISC=1"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.err.contains("no disc in drive")) << empty.err.toStdString();
}

// Every read mode rips every track bit-exact from the drive.
TEST_F(EmulatedDriveCli, EveryReadModeRipsExactly) {
    for (const char* mode : {"0", "1", "2", "3", "4"}) {
        SCOPED_TRACE(mode);
        const QString out = MakeTempFolder("emu-rip");
        const CliRun r = cli(RipArgs(device, out, "wav") << "--read-mode" << mode << "--no-log"
                                                         << "--no-accuraterip");
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
        for (int t = 0; t < 3; ++t)
            EXPECT_TRUE(WavData(out + QString::asprintf("%02d.wav", t + 1)) == TrackAudio(disc, t))
                << "track " << t + 1;
    }
}

// Three sectors that never read: the secure modes keep the track (asked to) with only those
// sectors wrong, named, and at most about twice the failed reads cd-paranoia makes of them
// on the same drive.
TEST_F(EmulatedDriveCli, UnreadableSectorsCostNoMoreThanThePeersAndAreIsolated) {
    const QStringList fault = {"VEXCORD_EMU_UNREADABLE=200-202"};
    const CliRun peer =
        run("cd-paranoia", {"-d", device, "-q", "2", MakeTempFolder("peer") + "2.wav"}, fault);
    const int peerFailures = failedReadCount();
    ASSERT_GT(peerFailures, 0) << peer.err.toStdString();
    const QByteArray want = TrackAudio(disc, 1);
    for (const char* mode : {"2", "3", "4"}) {
        SCOPED_TRACE(mode);
        const QString out = MakeTempFolder("emu-damaged");
        const CliRun r = cli(RipArgs(device, out, "wav")
                                 << "--read-mode" << mode << "--tracks" << "2" << "--keep-damaged"
                                 << "--no-log" << "--no-accuraterip" << "--json",
                             fault);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_LE(failedReadCount(), 2 * peerFailures);
        const QString damaged = QStringLiteral("Damaged (the best copy was kept): Suspicious "
                                               "position 0:00.66") +
                                QChar(0x2013) + "0:00.70";
        EXPECT_TRUE(r.texts().contains(damaged)) << r.out.toStdString();
        const QByteArray got = WavData(out + "02.wav");
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got.left(50 * 2352) == want.left(50 * 2352));
        EXPECT_TRUE(got.mid(53 * 2352) == want.mid(53 * 2352));
    }
}

// The disc's catalogue number and ISRCs, read through the drive, reach the tags of every
// format that has a place for them (as ffprobe reads them) and the rip log.
TEST_F(EmulatedDriveCli, DiscCodesReachTheTagsAndTheLog) {
    for (const char* encoder : {"flac", "mp3"}) {
        SCOPED_TRACE(encoder);
        const QString out = MakeTempFolder("emu-codes");
        const CliRun r = cli(RipArgs(device, out, encoder)
                             << "--tracks" << "1,2" << "--log" << "--json" << "--no-accuraterip");
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString ext = QStringLiteral(".") + encoder;
        const auto tagsOf = [&](const QString& file) {
            const CliRun probe = RunProgram(
                "ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", file});
            return jsonOf(probe.out)["format"].toObject()["tags"].toObject();
        };
        const auto tag = [](const QJsonObject& tags, const QStringList& names) {
            for (const QString& n : names)
                for (auto it = tags.begin(); it != tags.end(); ++it)
                    if (it.key().compare(n, Qt::CaseInsensitive) == 0)
                        return it.value().toString();
            return QString();
        };
        const QJsonObject first = tagsOf(out + "01" + ext);
        EXPECT_EQ(tag(first, {"ISRC", "TSRC"}), "GBAYE6700012") << QJsonDocument(first).toJson().toStdString();
        EXPECT_EQ(tag(first, {"BARCODE"}), "0724384960650");
        const QJsonObject second = tagsOf(out + "02" + ext);
        EXPECT_TRUE(tag(second, {"ISRC", "TSRC"}).isEmpty()) << "track 2 has none";
        EXPECT_EQ(tag(second, {"BARCODE"}), "0724384960650");
        QJsonObject log;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            if (jsonOf(line)["event"] == "log")
                log = jsonOf(line);
        EXPECT_EQ(log["tracks"].toArray().at(0).toObject()["isrc"].toString(), "GBAYE6700012");
        EXPECT_TRUE(log["options"].toArray().contains("Catalogue number (MCN): 0724384960650"));
    }
}

// Playing through the sound output reads the drive as ripping does: the disc from track 2.
TEST_F(EmulatedDriveCli, PlaysTheDisc) {
    const QString capture = MakeTempFolder("emu-play") + "out.pcm";
    const CliRun r = cli({"play", "-d", device, "--track", "2"},
                         {"VEXCORD_AUDIO_OUT=null", "VEXCORD_NULL_AUDIO_PACE=0",
                          "VEXCORD_NULL_AUDIO_CAPTURE=" + capture});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == TrackAudio(disc, 1) + TrackAudio(disc, 2));
}

// A read offset the drive has is found by `offset` against AccurateRip, through the kernel
// interface as on a real drive.
TEST_F(EmulatedDriveCli, TheDrivesReadOffsetIsFound) {
    image::ImageDisc longer;
    for (uint32_t t = 0; t < 3; ++t) {
        image::ImageTrack track;
        track.samples = Music(470 + 15 * t, 7 + t, 20000);
        longer.tracks.push_back(track);
    }
    cue = WriteDisc(longer);
    LoopbackHttpServer server(Database(longer, Serve::Exact));
    const CliRun found =
        cli({"offset", "-d", device, "--accuraterip-server",
             QString::fromStdString(server.HostPort())},
            {"VEXCORD_EMU_OFFSET=667"});
    ASSERT_EQ(found.exitCode, 0) << found.err.toStdString();
    EXPECT_TRUE(found.out.contains(": +667 samples")) << found.out.toStdString();
}

} // namespace
