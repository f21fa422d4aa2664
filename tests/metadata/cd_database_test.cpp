/*
 * Tests the disc database file kept as INI-style sections: SaveDiscEntry writes a disc's section,
 * LoadDiscEntry reads one back by localId, ForEachDiscEntry walks every readable section in file
 * order, and DeleteDiscEntry removes one. Each test works on a CDPLAYER.INI in a folder from
 * MakeTempFolder, and the raw readAll and writeAll helpers let it compare exact bytes. The tests
 * check that sections written by others survive edits, that entries outside the limits are
 * skipped, and that a failed or refused write leaves the old file as it was.
 */
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "metadata/cd_database.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// A file that cannot be opened reads as an empty array, so a missing database compares like an
// empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE inside this void helper only returns from the helper, so a failed open does not by
// itself stop the calling test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Tracks run 1 to `tracks`, each titled "<artist> song <n>" with n counted from 1, so every field
// differs between discs and songs.
CDISCDATA disc(uint32_t id, const QString& artist, int tracks) {
    CDISCDATA d;
    d.localId = id;
    d.artist = artist;
    d.title = artist + " album";
    d.category = "Rock";
    d.year = "1999";
    d.firstTrack = 1;
    d.lastTrack = static_cast<uint32_t>(tracks);
    for (int i = 0; i < tracks; ++i) {
        d.titles[i] = QStringLiteral("%1 song %2").arg(artist).arg(i + 1);
        d.trackArtists[i] = artist;
    }
    return d;
}

struct Database : ::testing::Test {
    QString path = test::MakeTempFolder("cddb") + "CDPLAYER.INI";

    // Collects localIds in the order ForEachDiscEntry delivers them; returning true asks it to go
    // on to the next section.
    std::vector<uint32_t> ids() const {
        std::vector<uint32_t> out;
        ForEachDiscEntry(
            [&](const CDISCDATA& d, const DiscExtendedData&) {
                out.push_back(d.localId);
                return true;
            },
            path);
        return out;
    }
};

// The default path sits under TempHome, so the test never touches the real user's database.
TEST_F(Database, DefaultFileLivesInTheUsersDataFolder) {
    EXPECT_EQ(CdDatabasePath(), test::TempHome() + ".local/share/Quillbent/Vexcord 6/CDPLAYER.INI");
}

TEST_F(Database, SavedEntryReadsBackWithEveryField) {
    CDISCDATA d = disc(0x2a3b4c, "Artist", 3);
    d.revision = 7;
    DiscExtendedData ext;
    // Mixed CRLF and LF endings; each line is stored as its own discextN key and comes back with
    // CRLF after every line.
    ext.disc = "line 1\r\nline 2\nline 3\n";
    ext.tracks[1] = "about two";
    ASSERT_TRUE(SaveDiscEntry(d, ext, nullptr, path));

    const QByteArray file = readAll(path);
    // The header is the id in upper-case hex without a prefix, every line ends in CRLF, and the
    // section closes with blank lines.
    EXPECT_TRUE(file.startsWith("[2A3B4C]\r\nEntryType=1\r\nartist=Artist\r\ntitle=Artist album\r\n"
                                "category=Rock\r\nyear=1999\r\nrevision=7\r\nnumtracks=3\r\n"
                                "0=Artist song 1\r\n1=Artist song 2\r\n2=Artist song 3\r\n"
                                "discext0=line 1\r\ndiscext1=line 2\r\ndiscext2=line 3\r\n"
                                "track1ext0=about two\r\n\r\n\r\n"))
        << file.toStdString();

    CDISCDATA back;
    back.localId = 0x2a3b4c;
    DiscExtendedData backExt;
    ASSERT_TRUE(LoadDiscEntry(back, backExt, path));
    EXPECT_EQ(back.artist, "Artist");
    EXPECT_EQ(back.title, "Artist album");
    EXPECT_EQ(back.category, "Rock");
    EXPECT_EQ(back.year, "1999");
    EXPECT_EQ(back.revision, 7u);
    EXPECT_EQ(back.titles[2], "Artist song 3");
    // Titles past numtracks stay empty rather than keeping stale text.
    EXPECT_EQ(back.titles[3], "");
    EXPECT_EQ(backExt.disc, "line 1\r\nline 2\r\nline 3\r\n");
    // Even a single line comes back with a CRLF appended, as the extended text is rebuilt line by
    // line.
    EXPECT_EQ(backExt.tracks[1], "about two\r\n");
    EXPECT_EQ(backExt.tracks[0], "");

    CDISCDATA other;
    other.localId = 0x2a3b4d;
    // An id one above the saved one finds nothing: sections are matched by their exact number.
    EXPECT_FALSE(LoadDiscEntry(other, backExt, path));
}

TEST_F(Database, OtherDiscsSurviveEverySaveAndDelete) {
    DiscExtendedData none;
    for (uint32_t id : {0x111u, 0x222u, 0x333u})
        ASSERT_TRUE(SaveDiscEntry(disc(id, QString::number(id, 16), 2), none, nullptr, path));
    const QByteArray before = readAll(path);

    // Saving the middle disc twice leaves one section, now at the end.
    ASSERT_TRUE(SaveDiscEntry(disc(0x222, "changed", 2), none, nullptr, path));
    ASSERT_TRUE(SaveDiscEntry(disc(0x222, "again", 2), none, nullptr, path));
    // A resaved disc is removed from its old place and appended, so the order becomes 111, 333,
    // 222.
    EXPECT_EQ(ids(), (std::vector<uint32_t>{0x111, 0x333, 0x222}));
    EXPECT_EQ(readAll(path).count("[222]"), 1);

    ASSERT_TRUE(DeleteDiscEntry(0x111, nullptr, path));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{0x333, 0x222}));
    EXPECT_TRUE(readAll(path).startsWith("[333]\r\n")); // no gap where 111 was
    // Deleting an id that is not in the file still reports success.
    ASSERT_TRUE(DeleteDiscEntry(0x999, nullptr, path)); // unknown: nothing changes
    EXPECT_EQ(ids(), (std::vector<uint32_t>{0x333, 0x222}));

    CDISCDATA d;
    d.localId = 0x333;
    DiscExtendedData ext;
    ASSERT_TRUE(LoadDiscEntry(d, ext, path));
    EXPECT_EQ(d.artist, "333");
    // Everything before [222] is now the [333] section, and it appears in the file as first
    // written, so the other edits left its bytes untouched.
    EXPECT_TRUE(before.contains(readAll(path).left(readAll(path).indexOf("[222]"))));
}

TEST_F(Database, ForeignContentIsKeptByteForByte) {
    // A lower-case header, keys in another case, a section of another program and a last
    // line without its end.
    const QByteArray foreign =
        "; written by hand\r\n"
        "[abc]\r\nEntryType=1\r\nARTIST=Lower\r\nNumTracks=2\r\n0=x\r\n1=y\r\n"
        "[Settings]\nfoo=bar\n"
        "[def]\nartist=Last\nnumtracks=1\n0=z";
    writeAll(path, foreign);

    CDISCDATA d;
    d.localId = 0xABC;
    DiscExtendedData ext;
    ASSERT_TRUE(LoadDiscEntry(d, ext, path));
    EXPECT_EQ(d.artist, "Lower");
    EXPECT_EQ(d.titles[1], "y");
    // Headers are read as hex in either case, so [abc] is 0xABC; [Settings] yields no entry, and
    // the unterminated "0=z" line still counts.
    EXPECT_EQ(ids(), (std::vector<uint32_t>{0xABC, 0xDEF}));

    ASSERT_TRUE(SaveDiscEntry(disc(0x123, "New", 1), ext, nullptr, path));
    const QByteArray after = readAll(path);
    // Because the foreign file's last line has no ending, the save first adds CRLF, leaving the
    // old bytes as they were and the new header on its own line.
    EXPECT_TRUE(after.startsWith(foreign + "\r\n[123]\r\n")) << after.toStdString();
    EXPECT_EQ(ids(), (std::vector<uint32_t>{0xABC, 0xDEF, 0x123}));

    ASSERT_TRUE(SaveDiscEntry(disc(0xabc, "Upper", 2), ext, nullptr, path));
    // Saving 0xabc replaces the lower-case section; the check below shows the comment and
    // [Settings] now adjacent, with nothing else changed.
    EXPECT_FALSE(readAll(path).contains("[abc]"));
    EXPECT_TRUE(readAll(path).contains("; written by hand\r\n[Settings]\nfoo=bar\n[def]"));
}

TEST_F(Database, AHeaderWithLeadingZerosIsTheSameDisc) {
    // [00ABC] parses to the same number as 0xABC, so load and delete both find it.
    writeAll(path, "[00ABC]\r\nartist=Zeros\r\nnumtracks=1\r\n0=x\r\n[DEF]\r\nnumtracks=1\r\n");
    EXPECT_EQ(ids(), (std::vector<uint32_t>{0xABC, 0xDEF}));
    CDISCDATA d;
    d.localId = 0xABC;
    DiscExtendedData ext;
    ASSERT_TRUE(LoadDiscEntry(d, ext, path));
    EXPECT_EQ(d.artist, "Zeros");
    ASSERT_TRUE(DeleteDiscEntry(0xABC, nullptr, path));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{0xDEF}));
}

TEST_F(Database, CompilationsStoreArtistAndTitleInTheTitleLines) {
    CDISCDATA d = disc(0x55, "A", 2);
    d.compilation = true;
    d.title = "Mix";
    d.titles[0] = "x";
    d.titles[1] = "y";
    d.trackArtists[1] = "B";
    ASSERT_TRUE(SaveDiscEntry(d, {}, nullptr, path));
    const QByteArray file = readAll(path);
    // A compilation's disc artist is written as Various Artists and each title line carries "track
    // artist / title".
    EXPECT_TRUE(file.contains("artist=Various Artists\r\n"));
    EXPECT_TRUE(file.contains("0=A / x\r\n1=B / y\r\n"));
}

TEST_F(Database, LineBreaksInValuesCannotAddLinesOrSections) {
    CDISCDATA d = disc(0x77, "Artist\r\n[88]\r\nnumtracks=1", 1);
    d.titles[0] = "t\n1=other";
    ASSERT_TRUE(SaveDiscEntry(d, {}, nullptr, path));
    EXPECT_EQ(ids(), (std::vector<uint32_t>{0x77}));
    CDISCDATA back;
    back.localId = 0x77;
    DiscExtendedData ext;
    ASSERT_TRUE(LoadDiscEntry(back, ext, path));
    // Each CR and each LF becomes a space, so "\r\n" turns into two spaces and no [88] section or
    // extra key is created.
    EXPECT_EQ(back.artist, "Artist  [88]  numtracks=1");
    EXPECT_EQ(back.titles[0], "t 1=other");
}

TEST_F(Database, EntriesOutsideTheLimitsAreSkipped) {
    // Only [3] and [FFFFFFFF] survive: zero or 100 tracks, id 0, an id over 32 bits, an unclosed
    // header and a non-numeric count are all skipped, so 99 tracks is within the limit.
    writeAll(path, "[1]\r\nnumtracks=0\r\n"
                   "[2]\r\nnumtracks=100\r\n"
                   "[3]\r\nnumtracks=1\r\n0=only\r\n"
                   "[0]\r\nnumtracks=1\r\n"
                   "[123456789]\r\nnumtracks=1\r\n"
                   "[4\r\nnumtracks=1\r\n"
                   "[FFFFFFFF]\r\nnumtracks=99\r\n"
                   "[5]\r\nnumtracks=abc\r\n");
    EXPECT_EQ(ids(), (std::vector<uint32_t>{0x3, 0xFFFFFFFF}));
    std::vector<uint32_t> first;
    ForEachDiscEntry(
        [&](const CDISCDATA& d, const DiscExtendedData&) {
            first.push_back(d.lastTrack);
            return false;
        },
        path);
    // The first surviving entry is [3]; returning false ends the walk after it.
    EXPECT_EQ(first, std::vector<uint32_t>{0}); // stops when told; last = numtracks - 1
}

TEST_F(Database, ExtendedDataIsBounded) {
    // 400 lines of 100 characters is far more than kMaxExtendedChars, so loading must cut the disc
    // text at that size.
    QByteArray file = "[9]\r\nnumtracks=1\r\n";
    for (int i = 0; i < 400; ++i)
        file += "discext" + QByteArray::number(i) + "=" + QByteArray(100, 'e') + "\r\n";
    writeAll(path, file);
    CDISCDATA d;
    d.localId = 9;
    DiscExtendedData ext;
    ASSERT_TRUE(LoadDiscEntry(d, ext, path));
    EXPECT_EQ(ext.disc.size(), kMaxExtendedChars);
}

TEST_F(Database, AFailedWriteLeavesTheOldDatabase) {
    DiscExtendedData none;
    // 99 tracks make each section well over 512 bytes, so any rewrite of the file is too large to
    // finish under the limit set below.
    ASSERT_TRUE(SaveDiscEntry(disc(0x1, "keep", 99), none, nullptr, path));
    ASSERT_TRUE(SaveDiscEntry(disc(0x3, "also", 99), none, nullptr, path));
    const QByteArray before = readAll(path);

    // The new file cannot grow past a few bytes, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 512; // room for the lock file, not for the database
    setrlimit(RLIMIT_FSIZE, &tiny);
    QString error;
    const bool saved = SaveDiscEntry(disc(0x2, "new", 2), none, &error, path);
    // Deleting also rewrites the whole file, so it fails under the same limit.
    const bool deleted = DeleteDiscEntry(0x1, nullptr, path);
    // The old limit is restored before any check, so the remaining tests write normally.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(error.startsWith("cannot write")) << error.toStdString();
    // The database is byte-identical to its state before either failed write.
    EXPECT_EQ(readAll(path), before);
}

TEST_F(Database, AnOversizedFileIsLeftAlone) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[1]\r\nnumtracks=1\r\n");
    // The file is padded one byte past kMaxCdDatabaseBytes, so its size alone makes it refused.
    ASSERT_TRUE(f.resize(kMaxCdDatabaseBytes + 1));
    f.close();
    QString error;
    EXPECT_FALSE(SaveDiscEntry(disc(0x2, "x", 1), {}, &error, path));
    EXPECT_TRUE(error.contains("larger than")) << error.toStdString();
    // The refused save did not rewrite or truncate the file, and loading from it fails as well.
    EXPECT_EQ(QFile(path).size(), kMaxCdDatabaseBytes + 1);
    CDISCDATA d;
    d.localId = 1;
    DiscExtendedData ext;
    EXPECT_FALSE(LoadDiscEntry(d, ext, path));
}

TEST_F(Database, AMissingFileIsAnEmptyDatabase) {
    CDISCDATA d;
    d.localId = 1;
    DiscExtendedData ext;
    EXPECT_FALSE(LoadDiscEntry(d, ext, path));
    EXPECT_TRUE(ids().empty());
    // Deleting from a missing file succeeds without creating one.
    EXPECT_TRUE(DeleteDiscEntry(1, nullptr, path));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace vx
