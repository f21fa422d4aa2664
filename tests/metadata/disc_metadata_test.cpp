/*
 * Tests how a disc's TOC, freedb matches, the local database and the track list model fit
 * together. FreedbDiscOf and matchFor turn a TOC into the layout and disc id a match carries;
 * ApplyFreedbMatch fills a list only when that layout equals the current TOC. SaveDiscData stores
 * a list in the local database, and the fixture's load() runs LoadDisc with local-database hooks
 * on its temporary path, recording where the data came from and whether a freedb query was
 * started. SubmitInputOf turns a list back into submission input.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "cd/disc_ids.h"
#include "cd/toc_test_support.h"
#include "metadata/disc_metadata.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// Three tracks starting at sectors 0, 15000 and 30000, with the lead-out at 45000.
const CDDA_TOC kToc = test::MakeToc({0, 15000, 30000}, 45000);

// The match's disc id and layout come from `toc`, which may differ from the TOC the list was built
// from, so a test can offer a stale match.
FreedbMatch matchFor(const CDDA_TOC& toc, const QString& record, const QString& category = "rock") {
    return FreedbMatch{
        {category, FormatFreedbDiscId(ComputeFreedbDiscId(toc)), "T"}, record, FreedbDiscOf(toc)};
}

struct DiscMetadata : ::testing::Test {
    QString path = test::MakeTempFolder("meta") + "CDPLAYER.INI";

    // The freedb hook is replaced by a flag, so a load that would ask freedb only records that it
    // did.
    TrackListModel load() {
        DiscLoadHooks hooks;
        SetLocalDatabaseHooks(hooks, path);
        bool queried = false;
        hooks.startFreedbQuery = [&](const CDDA_TOC&) { queried = true; };
        TrackListModel list;
        lastSource = LoadDisc(kToc, {}, hooks, list);
        lastQueried = queried;
        return list;
    }
    DiscDataSource lastSource = DiscDataSource::None;
    bool lastQueried = false;
};

TEST_F(DiscMetadata, FreedbDiscCarriesTheTocLayout) {
    const FreedbDisc d = FreedbDiscOf(kToc);
    EXPECT_EQ(d.discId, ComputeFreedbDiscId(kToc));
    EXPECT_EQ(d.trackStarts, (std::vector<uint32_t>{0, 15000, 30000}));
    EXPECT_EQ(d.leadOut, 45000u);
}

TEST_F(DiscMetadata, AMatchFillsTheListAndAStaleOneDoesNothing) {
    TrackListModel list;
    FillTrackListFromToc(kToc, list);
    // After the swap rows[0] holds track 3, so titles must be assigned by track and not by row
    // position.
    std::swap(list.rows[0], list.rows[2]); // the list was re-sorted
    // The two TTITLE2 lines join into "Two", and the escaped \n in EXTD becomes CRLF.
    const QString record = "# Revision: 3\nDTITLE=Artist / Album\nDYEAR=1987\n"
                           "TTITLE0=Zero\nTTITLE1=One\nTTITLE2=Tw\nTTITLE2=o\n"
                           "EXTD=About\\nit\nEXTT1=Note\n";
    uint32_t revision = 0;

    const CDDA_TOC other = test::MakeToc({0, 15000, 30001}, 45000);
    // One sector's difference in the third track's start makes the match stale, so the list keeps
    // its unknown-disc values.
    EXPECT_FALSE(ApplyFreedbMatch(matchFor(other, record), kToc, list, revision));
    EXPECT_EQ(list.disc.artist, kUnknownDiscArtist);

    ASSERT_TRUE(ApplyFreedbMatch(matchFor(kToc, record, "newage"), kToc, list, revision));
    EXPECT_EQ(revision, 3u);
    EXPECT_EQ(list.disc.artist, "Artist");
    EXPECT_EQ(list.disc.album, "Album");
    EXPECT_EQ(list.disc.year, "1987");
    EXPECT_EQ(list.disc.genre, "New Age"); // no DGENRE: the category's display name
    EXPECT_EQ(list.disc.extendedText, "About\r\nit");
    EXPECT_EQ(list.disc.extendedTrackText[1], "Note");
    // rows[0] is track 3 after the swap, so it receives TTITLE2.
    EXPECT_EQ(list.rows[0].caption, "Two");
    EXPECT_EQ(list.rows[2].caption, "Zero");
    // Without " / " in a track title, each track gets the disc artist from DTITLE.
    EXPECT_EQ(list.rows[1].artist, "Artist");
}

TEST_F(DiscMetadata, CompilationMatchesSplitIntoArtistAndTitle) {
    TrackListModel list;
    FillTrackListFromToc(kToc, list);
    uint32_t revision = 0;
    const QString record = "DTITLE=Various / Mix\nDGENRE=Pop\nTTITLE0=A / x\nTTITLE1=B / y\n"
                           "TTITLE2=C / z\n";
    // A DTITLE artist of "Various" marks a compilation, so every track title is split at " / "
    // into artist and caption.
    ASSERT_TRUE(ApplyFreedbMatch(matchFor(kToc, record), kToc, list, revision));
    // The record has no "# Revision" line, so the revision stays 0.
    EXPECT_EQ(revision, 0u);
    EXPECT_EQ(list.disc.artist, kCompilationDiscArtist);
    EXPECT_EQ(list.disc.genre, "Pop");
    EXPECT_EQ(list.rows[1].artist, "B");
    EXPECT_EQ(list.rows[1].caption, "y");

    // Saved as Various Artists with "artist / title" lines; loading restores the columns.
    ASSERT_TRUE(SaveDiscData(kToc, list, revision, nullptr, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    EXPECT_TRUE(file.contains("artist=Various Artists\r\ntitle=Mix\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("0=A / x\r\n1=B / y\r\n2=C / z\r\n"));
    // The saved entry is found, so the load reports the local database and never asks freedb.
    const TrackListModel back = load();
    EXPECT_EQ(lastSource, DiscDataSource::LocalDatabase);
    EXPECT_FALSE(lastQueried);
    EXPECT_EQ(back.disc.artist, kCompilationDiscArtist);
    EXPECT_EQ(back.rows[2].artist, "C");
    EXPECT_EQ(back.rows[2].caption, "z");
}

TEST_F(DiscMetadata, AnUnknownDiscAsksFreedbAndAKnownOneDoesNot) {
    TrackListModel unknown = load();
    EXPECT_EQ(lastSource, DiscDataSource::None);
    EXPECT_TRUE(lastQueried);
    EXPECT_EQ(unknown.rows[0].caption, "Track 1");

    unknown.disc.artist = "Band";
    unknown.disc.album = "Record";
    for (TrackRow& row : unknown.rows) {
        // row.number is text; the check below expects "Song 02", so track 2's number reads "02".
        row.caption = "Song " + row.number;
        row.artist = "Band";
    }
    unknown.disc.extendedTrackText[2] = "two\r\nlines";
    ASSERT_TRUE(SaveDiscData(kToc, unknown, 5u, nullptr, path));
    // A later save without a revision keeps the stored one.
    ASSERT_TRUE(SaveDiscData(kToc, unknown, std::nullopt, nullptr, path));
    EXPECT_EQ(StoredRevision(kToc, path), 5u);

    const TrackListModel known = load();
    EXPECT_EQ(lastSource, DiscDataSource::LocalDatabase);
    EXPECT_FALSE(lastQueried);
    EXPECT_EQ(known.disc.artist, "Band");
    EXPECT_EQ(known.rows[1].caption, "Song 02");
    // Extended track text comes back with CRLF after its last line, as the database adds one to
    // every line.
    EXPECT_EQ(known.disc.extendedTrackText[2], "two\r\nlines\r\n");
}

TEST_F(DiscMetadata, SubmissionInputFollowsTheList) {
    TrackListModel list;
    FillTrackListFromToc(kToc, list);
    list.disc.artist = "A";
    list.rows[1].caption = "t";
    const SubmitDiscInput in = SubmitInputOf(kToc, list);
    EXPECT_EQ(in.firstTrack, 1u);
    // The track starts and lead-out are copied from the TOC, not taken from the list.
    EXPECT_EQ(in.trackStarts, (std::vector<uint32_t>{0, 15000, 30000}));
    EXPECT_EQ(in.leadOut, 45000u);
    ASSERT_EQ(in.rows.size(), 3u);
    EXPECT_EQ(in.rows[1].title, "t");
    // Each row's trackIndex is its zero-based place on the disc, so row 1 is index 1.
    EXPECT_EQ(in.rows[1].trackIndex, 1u);
}

} // namespace
} // namespace vx
