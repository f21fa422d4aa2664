/*
 * Tests output folder checks, per-track output paths and m3u playlists. AssignTrackOutputPaths
 * checks the folder first, then expands the template for each selected track. It adds a
 * track-number suffix when selected tracks share a name from '<artist>', and refuses neighbouring
 * duplicate titles. It keeps hostile metadata inside the folder and cuts long names. It returns an
 * optional error text that is empty on success, which is why tests assert it false. Playlist
 * appends must be all or nothing.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

#include "naming/file_naming.h"
#include "naming/output_paths.h"
#include "naming/path_helpers.h"
#include "naming/playlist.h"
#include "support/file_size_limit.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

// Fills tracks from index 0 with the given titles, all selected. Track and song numbers are
// 1-based, and every track shares one artist and the album 'Album'.
CDISCINFO disc(std::initializer_list<const char*> titles, const char* artist = "Artist") {
    CDISCINFO d;
    int i = 0;
    for (const char* t : titles) {
        CTRACKINFO& track = d.tracks[i];
        track.selected = true;
        track.trackNumber = i + 1;
        track.song.number = i + 1;
        track.song.title = QString::fromUtf8(t);
        track.song.artist = QString::fromUtf8(artist);
        track.song.album = "Album";
        ++i;
    }
    return d;
}

TEST(OutputFolder, ChecksAndMessages) {
    EXPECT_EQ(CheckOutputFolder("").message, QStringLiteral("Output folder must be specified"));
    EXPECT_EQ(CheckOutputFolder("music").message,
              QStringLiteral("Folder name must be an absolute path"));
    EXPECT_EQ(CheckOutputFolder("C:\\Music").message,
              QStringLiteral("Folder name must be an absolute path"));
    // A trailing '/' is added once, '/' itself stays as it is, and '~/' expands to the test's home
    // folder.
    EXPECT_EQ(CheckOutputFolder("/srv/music").folder, QStringLiteral("/srv/music/"));
    EXPECT_EQ(CheckOutputFolder("/srv/music/").folder, QStringLiteral("/srv/music/"));
    EXPECT_EQ(CheckOutputFolder("/").folder, QStringLiteral("/"));
    EXPECT_EQ(CheckOutputFolder("~/Music").folder, test::TempHome() + "Music/");
    // TidyOutputFolderText drops the trailing slash, except on the root.
    EXPECT_EQ(TidyOutputFolderText("/srv/music/"), QStringLiteral("/srv/music"));
    EXPECT_EQ(TidyOutputFolderText("/"), QStringLiteral("/"));
}

TEST(TrackPaths, NumberSuffixOnlyWhenNeeded) {
    NamingOptions o;
    CDISCINFO two = disc({"One", "Two"});
    // Both selected tracks expand '<artist>' to 'Artist', so each gets its track number as a
    // suffix. With one track selected, the plain name stays and the unselected track gets no path.
    ASSERT_FALSE(AssignTrackOutputPaths(two, "/m", "<artist>", CopyMode::OnTheFly, o));
    EXPECT_EQ(two.tracks[0].outputPath, QStringLiteral("/m/Artist (Track 01)"));
    EXPECT_EQ(two.tracks[1].outputPath, QStringLiteral("/m/Artist (Track 02)"));

    CDISCINFO single = disc({"One", "Two"});
    single.tracks[1].selected = false;
    ASSERT_FALSE(AssignTrackOutputPaths(single, "/m", "<artist>", CopyMode::OnTheFly, o));
    EXPECT_EQ(single.tracks[0].outputPath, QStringLiteral("/m/Artist"));
    EXPECT_TRUE(single.tracks[1].outputPath.isEmpty());

    CDISCINFO oneFile = disc({"One", "Two"});
    // In SingleFile mode every track shares one file, so an equal name gets no suffix.
    ASSERT_FALSE(AssignTrackOutputPaths(oneFile, "/m", "<artist>", CopyMode::SingleFile, o));
    EXPECT_EQ(oneFile.tracks[1].outputPath, QStringLiteral("/m/Artist"));
}

TEST(TrackPaths, NeighbouringDuplicatesStopTheRip) {
    NamingOptions o;
    CDISCINFO d = disc({"Same", "Same", "Other"});
    // Two neighbouring selected tracks with one title are refused, but the same titles with a
    // different title between them pass.
    auto err = AssignTrackOutputPaths(d, "/m", "<title>", CopyMode::TrackAtOnce, o);
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, QStringLiteral("You must use either <number> or <title> symbol in the "
                                   "filename field so that each output file will have "
                                   "different filename."));

    CDISCINFO apart = disc({"Same", "Other", "Same"});
    EXPECT_FALSE(AssignTrackOutputPaths(apart, "/m", "<title>", CopyMode::OnTheFly, o));

    CDISCINFO unselectedBetween = disc({"Same", "Other", "Same"});
    // An unselected track does not separate its neighbours. Names that differ only in case are not
    // duplicates.
    unselectedBetween.tracks[1].selected = false;
    EXPECT_TRUE(AssignTrackOutputPaths(unselectedBetween, "/m", "<title>", CopyMode::OnTheFly, o));

    CDISCINFO caseDiffers = disc({"same", "Same"});
    EXPECT_FALSE(AssignTrackOutputPaths(caseDiffers, "/m", "<title>", CopyMode::OnTheFly, o));
}

TEST(TrackPaths, FolderErrorsComeFirst) {
    NamingOptions o;
    CDISCINFO d = disc({"A"});
    // Folder errors come before any name is built, with the same texts as CheckOutputFolder.
    EXPECT_EQ(*AssignTrackOutputPaths(d, "", "<title>", CopyMode::OnTheFly, o),
              QStringLiteral("Output folder must be specified"));
    EXPECT_EQ(*AssignTrackOutputPaths(d, "rel", "<title>", CopyMode::OnTheFly, o),
              QStringLiteral("Folder name must be an absolute path"));
}

TEST(TrackPaths, EmptyTemplateNamesATrackByItsTitle) {
    NamingOptions o;
    CDISCINFO d = disc({"Bare Title"});
    // A trailing slash on the folder is not doubled, and an empty template names the track by its
    // title.
    ASSERT_FALSE(AssignTrackOutputPaths(d, "/m/", "", CopyMode::OnTheFly, o));
    EXPECT_EQ(d.tracks[0].outputPath, QStringLiteral("/m/Bare Title"));
}

// Metadata comes from discs, CD-Text and the network: none of it may steer a path.
TEST(TrackPaths, HostileMetadataStaysInsideTheFolder) {
    const char* hostile[] = {
        "..",  "../x", "../../etc/passwd", "/etc/x",   "..\\..\\etc", "a\\..\\..\\b",
        ".",   "\\..", "x\x01\ny",         "\x1b[31m", "$(rm -rf ~)", "..\\",
        "...", " .. "};
    NamingOptions o;
    const QString folder = test::MakeTempFolder("hostile");
    for (const char* title : hostile) {
        // Each hostile string is used as both title and artist, in a file name, in a folder name,
        // before another part and with no template.
        for (const char* tmpl : {"<title>", "<artist>\\<title>", "<title>\\<number>", ""}) {
            CDISCINFO d = disc({title}, title);
            ASSERT_FALSE(AssignTrackOutputPaths(d, folder, tmpl, CopyMode::OnTheFly, o));
            const QString path = d.tracks[0].outputPath;
            ASSERT_TRUE(path.startsWith(folder)) << path.toStdString();
            const QString rest = path.mid(folder.size());
            EXPECT_FALSE(rest.isEmpty());
            // Each part must be a plain name: not '.', not '..', not empty, and with no character
            // below space.
            for (const QString& part : rest.split('/')) {
                EXPECT_NE(part, "..") << "title " << title << " template " << tmpl;
                EXPECT_NE(part, ".");
                EXPECT_FALSE(part.isEmpty()) << path.toStdString();
                for (QChar c : part)
                    EXPECT_GE(c.unicode(), 32) << path.toStdString();
            }
            // cleanPath resolves any '..' left in the path, so an unchanged prefix shows the path
            // still lies inside the folder.
            EXPECT_EQ(QDir::cleanPath(path).left(folder.size() - 1),
                      folder.left(folder.size() - 1));
        }
    }
}

TEST(TrackPaths, OverlongNamesAreCutAtACharacterBoundary) {
    NamingOptions o;
    const QString longTitle = QString(200, QChar(u'\u00E9')); // 400 bytes in UTF-8
    CDISCINFO d = disc({"x"});
    d.tracks[0].song.title = longTitle + "\\" + QString(300, 'a');
    ASSERT_FALSE(AssignTrackOutputPaths(d, "/m", "<title>", CopyMode::OnTheFly, o));
    // mid(3) drops '/m/'. The title's backslash makes two parts, and each is cut to at most
    // kMaxNameBytes UTF-8 bytes without splitting a two-byte é, so 200 é become 120, which is 240
    // bytes.
    const QStringList parts = d.tracks[0].outputPath.mid(3).split('/');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], QString(120, QChar(u'\u00E9')));
    EXPECT_EQ(parts[1], QString(kMaxNameBytes, 'a'));
}

TEST(Playlist, NameAndLines) {
    NamingOptions o;
    CSongInfo first;
    first.artist = "X";
    first.album = "Y: Z";
    // The playlist goes in the track's folder and is named 'artist - album', or only the album
    // when the flag is set; ':' is removed from the name.
    EXPECT_EQ(PlaylistPath("/m/X - Y/01. T", first, false, o),
              QStringLiteral("/m/X - Y/X - Y Z.m3u"));
    EXPECT_EQ(PlaylistPath("/m/X - Y/01. T", first, true, o), QStringLiteral("/m/X - Y/Y Z.m3u"));
    first.album = "../..";
    EXPECT_TRUE(PlaylistPath("/m/01", first, true, o).startsWith("/m/"));
    EXPECT_FALSE(PlaylistPath("/m/01", first, true, o).contains("/../"));

    const QString folder = test::MakeTempFolder("m3u");
    const QString list = folder + "list.m3u";
    ASSERT_TRUE(AppendPlaylistLine(list, folder + "01. One.flac"));
    ASSERT_TRUE(AppendPlaylistLine(list, folder + "02. Twö.flac"));
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines hold names relative to the list, in UTF-8, each ended by CR LF.
    EXPECT_EQ(f.readAll(), QByteArray("01. One.flac\r\n02. Tw\xc3\xb6.flac\r\n"));
    f.close();
    ASSERT_TRUE(AppendPlaylistLine(list, folder + "03.flac")); // an existing list grows
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("03.flac\r\n"));
    EXPECT_FALSE(AppendPlaylistLine(folder + "no/such/dir/l.m3u", "x"));
}

TEST(Playlist, AnAppendThatFailsLeavesTheListAsItWas) {
    struct Case {
        const char* what;
        qint64 listBytes;
        bool sizeLimit; // the disk fills up in the middle of the new line
        const char* reason;
    };
    // A 4000-byte list plus a line of over 200 characters crosses the 4096-byte limit during the
    // write. The second row starts from a list that is already over kMaxPlaylistBytes.
    const Case cases[] = {
        {"disk full part-way", 4000, true, "free some space"},
        {"oversized list", kMaxPlaylistBytes + 1, false, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = test::MakeTempFolder("m3u");
        const QString list = folder + "list.m3u";
        QByteArray before;
        while (before.size() < c.listBytes)
            before += "01. An earlier track.flac\r\n";
        before.truncate(c.listBytes);
        {
            QFile f(list);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(before), before.size());
        }
        QString error;
        bool appended = true;
        {
            // The limit exists only inside this block, so it is lifted before the list is read
            // back.
            std::optional<test::FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(4096);
            appended = AppendPlaylistLine(list, folder + QString(200, 'x') + ".flac", &error);
        }
        EXPECT_FALSE(appended);
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == before);
        // No leftover file, hidden ones included, may stay beside the list.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"list.m3u"});
    }
}

} // namespace
