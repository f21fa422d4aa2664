// vexcord-cli toc against libcdio's own cd-info and against libdiscid, on generated images.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <discid/discid.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cd_image/cue_image.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

// Result of one external program run; exitCode stays -1 when the program could not finish
// normally.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program, waits up to 60 s and collects both output streams as UTF-8. A crash or a
// timeout gives exitCode -1, so a test comparing against 0 or 1 fails instead of reading a
// meaningless code.
ToolRun run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// No freedb: these tests stay on this machine.
ToolRun cli(QStringList args) {
    // Only the toc command gets the flag, so other commands such as drives keep their own argument
    // lists.
    if (args.value(0) == QLatin1String("toc"))
        args << "--no-freedb";
    return run(test::ProgramFolderPath() + "vexcord-cli", args);
}

// One row of cd-info's track list: the track number (170 for the lead-out), its start as mm:ss:ff,
// its start sector (LSN) and the kind word.
struct InfoTrack {
    int number;
    QString msf;
    int lsn;
    QString type;
};

// The track list cd-info prints: "  1: 00:02:00  000000 audio ..." and "170: ... leadout".
std::vector<InfoTrack> cdInfoTracks(const QString& image) {
    // Asks cd-info to read the image itself, without header, CDDB lookup or device details, so
    // only the track list remains to be matched.
    const ToolRun r = run("cd-info", {"--no-header", "--no-cddb", "--no-device-info", "-i", image});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<InfoTrack> tracks;
    // Multiline mode lets ^ match at each line start, so each track row, lead-out included,
    // becomes one match in printed order.
    static const QRegularExpression line(
        R"(^\s*(\d+): (\d\d:\d\d:\d\d)\s+(\d+) (audio|data|leadout))",
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(r.out); it.hasNext();) {
        const auto m = it.next();
        tracks.push_back(
            {m.captured(1).toInt(), m.captured(2), m.captured(3).toInt(), m.captured(4)});
    }
    return tracks;
}

// Each image gets a fresh temporary folder, and the name gives the .cue file its base name, which
// the drives listing later shows.
QString writeImage(const image::ImageDisc& disc, const char* name) {
    const QString path = test::MakeTempFolder(QStringLiteral("it")) + name + ".cue";
    std::string error;
    EXPECT_TRUE(image::WriteCueImage(path.toStdString(), disc, &error)) << error;
    return path;
}

// A CD audio sector holds 588 stereo frames, so 1176 int16 samples. audio(320) therefore holds
// 376320 samples. The pattern mixes in the sector count, so tracks of different lengths get
// different contents.
image::ImageTrack audio(uint32_t sectors, uint32_t pregap = 0) {
    image::ImageTrack t;
    t.samples.assign(size_t(sectors) * 588 * 2, 0);
    for (size_t i = 0; i < t.samples.size(); ++i)
        t.samples[i] = int16_t((i * 37 + sectors) % 2000);
    t.pregapSectors = pregap;
    return t;
}

// Data tracks carry only a sector count and no samples.
image::ImageTrack data(uint32_t sectors) {
    image::ImageTrack t;
    t.data = true;
    t.dataSectors = sectors;
    return t;
}

// Rebuilds the freedb id from cd-info's numbers with libdiscid. offsets[0] takes the lead-out and
// offsets[n] takes track n, each shifted by 150 sectors (2 s) from LSN to LBA. For the "audio"
// case, starts 0, 320 and 620 with lead-out 1030 become 150, 470, 770 and 1180.
std::string discidOf(const std::vector<InfoTrack>& tracks) {
    DiscId* d = discid_new();
    int offsets[100] = {};
    // The first track is the first row; the last is the last row that is not the lead-out.
    int first = tracks.front().number, last = tracks.front().number;
    for (const InfoTrack& t : tracks) {
        if (t.type == "leadout") {
            offsets[0] = t.lsn + 150;
        } else {
            offsets[t.number] = t.lsn + 150;
            last = t.number;
        }
    }
    // discid_put returns 1 when it accepts the table.
    EXPECT_EQ(discid_put(d, first, last, offsets), 1);
    // The id is copied into a std::string before discid_free releases the handle that owns it.
    std::string id = discid_get_freedb_id(d);
    discid_free(d);
    return id;
}

TEST(TocCli, AgreesWithCdInfoAndLibdiscid) {
    struct Case {
        const char* name;
        image::ImageDisc disc;
    };
    std::vector<Case> cases;
    // Each disc is given only by its track list; the two leading strings are left empty.
    cases.push_back({"audio", {"", "", {audio(320), audio(300), audio(410)}}});
    cases.push_back({"datafirst", {"", "", {data(400), audio(300), audio(350)}}});
    cases.push_back({"datalast", {"", "", {audio(330), audio(300), data(500)}}});
    cases.push_back({"pregaps", {"", "", {audio(300), audio(310, 150), audio(300, 75)}}});
    // 99 tracks of 4, 5 or 6 sectors. The ten tracks with i % 10 == 5 (i = 5, 15, …, 95) get a
    // 2-sector pregap. This exercises the highest track number and very short tracks.
    image::ImageDisc many;
    for (int i = 0; i < 99; ++i)
        many.tracks.push_back(audio(4 + i % 3, i % 10 == 5 ? 2 : 0));
    cases.push_back({"ninetynine", many});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString image = writeImage(c.disc, c.name);
        const std::vector<InfoTrack> info = cdInfoTracks(image);
        // cd-info lists one row per track plus the lead-out row.
        ASSERT_EQ(info.size(), c.disc.tracks.size() + 1);
        const ToolRun r = cli({"toc", "-d", image, "--mode", "normal", "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject toc = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonArray tracks = toc["tracks"].toArray();
        ASSERT_EQ(size_t(tracks.size()) + 1, info.size());
        EXPECT_EQ(toc["firstTrack"].toInt(), info.front().number);
        // The second-to-last row is the last real track, because the lead-out row comes last.
        EXPECT_EQ(toc["lastTrack"].toInt(), info[info.size() - 2].number);
        for (int i = 0; i < tracks.size(); ++i) {
            const QJsonObject t = tracks[i].toObject();
            EXPECT_EQ(t["number"].toInt(), info[i].number);
            EXPECT_EQ(t["startLba"].toInt(), info[i].lsn) << "track " << i + 1;
            EXPECT_EQ(t["startMsf"].toString(), info[i].msf);
            EXPECT_EQ(t["type"].toString(), info[i].type) << "track " << i + 1;
            // info[i + 1] exists for every track because of the extra lead-out row.
            const int next = info[i + 1].lsn;
            // Length is the distance to the next start, so a following track's pregap counts
            // toward this track.
            EXPECT_EQ(t["lengthSectors"].toInt(), next - info[i].lsn) << "full length kept";
        }
        EXPECT_EQ(toc["leadOutLba"].toInt(), info.back().lsn);
        EXPECT_EQ(toc["leadOutMsf"].toString(), info.back().msf);
        EXPECT_EQ(toc["freedbDiscId"].toString().toStdString(), discidOf(info));
        // Auto and the session analysis (of a one-session disc) agree; so does the sub-code
        // walk where tracks are longer than its one-second steps and no data track ends the
        // disc (it steps 149 s back from one).
        const QString name = c.name;
        // Each other reading mode must agree with the normal one on the disc id and the lead-out.
        for (const char* mode : {"auto", "session", "subcode"}) {
            // "ninetynine" has tracks of 4 to 6 sectors, shorter than a one-second (75-sector)
            // step, and "datalast" ends in a data track.
            if (QString(mode) == "subcode" && (name == "ninetynine" || name == "datalast"))
                continue;
            const ToolRun m = cli({"toc", "-d", image, "--mode", mode, "--json"});
            ASSERT_EQ(m.exitCode, 0) << mode << m.err.toStdString();
            const QJsonObject other = QJsonDocument::fromJson(m.out.toUtf8()).object();
            EXPECT_EQ(other["freedbDiscId"].toString(), toc["freedbDiscId"].toString()) << mode;
            EXPECT_EQ(other["leadOutLba"].toInt(), toc["leadOutLba"].toInt()) << mode;
            // The sub-code walk is held only to the id and the lead-out, not to the exact track
            // entries.
            if (QString(mode) != "subcode")
                EXPECT_EQ(other["tracks"].toArray(), tracks) << mode;
        }
    }
}

TEST(TocCli, DemoDiscIsTheDefaultDriveWithCdText) {
    // Without -d the first drive used is the demo disc, which carries CD-Text.
    const ToolRun r = cli({"toc", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject toc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(toc["drive"].toString(), "Vexcord Demo Disc");
    EXPECT_GE(toc["tracks"].toArray().size(), 3);
    EXPECT_LE(toc["tracks"].toArray().size(), 5);
    EXPECT_EQ(toc["cdText"].toObject()["title"].toString(), "Vexcord Demo Disc");
    // The third track's CD-Text title holds a non-ASCII letter given as UTF-8 bytes, so the JSON
    // must keep the text's encoding intact.
    EXPECT_EQ(toc["tracks"].toArray()[2].toObject()["title"].toString(),
              QString::fromUtf8("Quiet Caf\xc3\xa9"));
    // freedb ids are eight lowercase hex digits; the local id is uppercase hex of any length.
    EXPECT_TRUE(
        QRegularExpression("^[0-9a-f]{8}$").match(toc["freedbDiscId"].toString()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(toc["localDiscId"].toString()).hasMatch());
    // The plain-text output must show the same freedb id as the JSON output.
    const ToolRun text = cli({"toc"});
    EXPECT_TRUE(text.out.contains("freedb disc id: " + toc["freedbDiscId"].toString()));
    EXPECT_TRUE(text.out.contains("Lead-out: "));

    const ToolRun drives = cli({"drives", "--json"});
    ASSERT_EQ(drives.exitCode, 0);
    const QJsonArray list = QJsonDocument::fromJson(drives.out.toUtf8()).array();
    ASSERT_FALSE(list.isEmpty());
    // The demo drive is listed last and reports a single speed.
    EXPECT_EQ(list.last().toObject()["name"].toString(), "Vexcord Demo Disc");
    EXPECT_EQ(list.last().toObject()["speeds"].toArray().size(), 1);
}

TEST(TocCli, DrivesFromTheUserListAndSimulatedDrives) {
    const QString image = writeImage({"", "", {audio(320), audio(300), audio(300)}}, "listed");
    // The user drive list lives under XDG_CONFIG_HOME, which the test environment points at a
    // temporary home.
    QFile list(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Quillbent/drives.txt");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(list).absolutePath()));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Writes a comment line, a plain image path and a simulated drive on the same image that
    // reports a bad TOC.
    list.write(("# my images\n" + image + "\nsim:" + image + "?badtoc=1\n").toUtf8());
    list.close();
    const ToolRun drives = cli({"drives"});
    // Drives are listed by the image's base name, tab-separated from their other fields.
    EXPECT_TRUE(drives.out.contains("\tlisted\tMax")) << drives.out.toStdString();
    EXPECT_TRUE(drives.out.contains("\tsim:listed\tMax"));
    // A suspect TOC: normal reading shows it, auto replaces it with the sub-code result.
    const QString sim = "sim:" + image + "?badtoc=1&notready=1&readingtoc=1";
    const ToolRun normal = cli({"toc", "-d", sim, "--mode", "normal", "--json"});
    const ToolRun autoRun = cli({"toc", "-d", sim, "--json"});
    ASSERT_EQ(autoRun.exitCode, 0) << autoRun.err.toStdString();
    auto start3 = [](const ToolRun& r) {
        return QJsonDocument::fromJson(r.out.toUtf8())
            .object()["tracks"]
            .toArray()[2]
            .toObject()["startLba"]
            .toInt();
    };
    // Track 3 really starts at 320 + 300 = 620. A normal reading of the bad TOC must land before
    // 320, while auto must recover 620 from the sub-code.
    EXPECT_LT(start3(normal), 320);
    EXPECT_EQ(start3(autoRun), 620);
    list.remove();
}

TEST(TocCli, ClearErrors) {
    const QString folder = test::MakeTempFolder(QStringLiteral("bad"));
    QFile garbage(folder + "garbage.cue");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // 300 bytes of 0xfe form no CUE sheet.
    garbage.write(QByteArray(300, '\xfe'));
    garbage.close();
    QFile noBin(folder + "nobin.cue");
    ASSERT_TRUE(noBin.open(QIODevice::WriteOnly));
    // A valid CUE sheet whose BIN file never exists.
    noBin.write("FILE \"nobin.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    noBin.close();
    struct Bad {
        QStringList args;
        int exitCode;
        const char* message;
    };
    const Bad cases[] = {
        {{"toc", "-d", folder + "absent.cue"}, 1, "no such file"},
        {{"toc", "-d", folder + "garbage.cue"}, 1, "cannot read disc image"},
        {{"toc", "-d", folder + "nobin.cue"}, 1, "data file is missing"},
        {{"toc", "-d", "No Such Drive"}, 1, "no drive named 'No Such Drive'"},
        {{"toc", "-d", "/dev/no-such-drive"}, 1, "cannot open drive '/dev/no-such-drive'"},
        {{"toc", "-d", "sim:" + folder + "garbage.cue?colour=red"}, 1, "cannot open simulated"},
        {{"toc", "--mode", "fast"}, 2, "--mode must be"},
        {{"toc", "-d", "sim:" + test::ProgramFolderPath() + "demo-disc.cue?nodisc=100"},
         1,
         "no disc in drive"},
    };
    for (const Bad& c : cases) {
        const ToolRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

// A disc image name that is there but is no file says what it is instead.
TEST(TocCli, AnImageNameThatIsNoFileSaysWhatItIs) {
    const QString folder = test::MakeTempFolder(QStringLiteral("notfile"));
    ASSERT_TRUE(QDir().mkpath(folder + "folder.cue"));
    // A named pipe exists but is no regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "pipe.cue").constData(), 0600), 0);
    // dangling.cue is a link to absent.cue, which is never created.
    ASSERT_TRUE(QFile::link(folder + "absent.cue", folder + "dangling.cue"));
    const std::pair<const char*, const char*> cases[] = {
        {"folder.cue", "it is a folder"},
        {"pipe.cue", "it is not a regular file"},
        {"dangling.cue", "broken symbolic link"},
    };
    for (const auto& [name, message] : cases) {
        const ToolRun r = cli({"toc", "-d", folder + name});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
        // Each case must get its specific message, not the generic missing-file one.
        EXPECT_FALSE(r.err.contains("no such file")) << r.err.toStdString();
    }
}

} // namespace
