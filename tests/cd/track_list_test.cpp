/*
 * Checks how a TOC becomes the track list model and how disc data fills it. FillTrackListFromToc
 * makes one row per track with placeholder names and times, and ApplyUnknownDiscCaptions names
 * rows by track number. DetectCompilation splits artist from title when every caption shares a
 * separator, and LoadDisc tries the local database, then CD-Text, then a freedb query, through
 * hooks that count their calls.
 */
#include <gtest/gtest.h>

#include "cd/disc_load.h"
#include "cd/track_list.h"
#include "toc_test_support.h"

namespace {

using namespace vx;
using vx::test::MakeToc;

// Every track starts at 0 since only captions matter here; rows start selected so the tests can
// see DetectCompilation clear the selection.
TrackListModel listWithCaptions(const QStringList& captions) {
    TrackListModel list;
    FillTrackListFromToc(MakeToc(std::vector<uint32_t>(captions.size(), 0), 100), list);
    for (int i = 0; i < captions.size(); ++i) {
        list.rows[i].caption = captions[i];
        list.rows[i].selected = true;
    }
    return list;
}

TEST(TrackList, RowsFromTheToc) {
    TrackListModel list;
    // Tracks 2 to 4, track 4 data; track 3 starts at LBA 13738, absolute 13888 frames, so
    // 03:05.13, and track 2's 13738 sectors last 183 seconds and 13 frames, 03:03.13.
    FillTrackListFromToc(MakeToc({0, 13888 - 150, 40000}, 50000, 2, {4}), list);
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.disc.artist, "Unknown artist");
    EXPECT_EQ(list.disc.album, "Unknown album");
    EXPECT_EQ(list.rows[0].number, "02");
    EXPECT_EQ(list.rows[0].start, "00:02.00");
    EXPECT_EQ(list.rows[1].start, "03:05.13");
    EXPECT_EQ(list.rows[0].length, "03:03.13");
    EXPECT_EQ(list.rows[2].artist, "Unknown Artist");
    EXPECT_EQ(list.rows[2].image, kTrackImageData);
    EXPECT_EQ(list.rows[1].image, kTrackImageAudio);
    EXPECT_EQ(list.rows[2].trackIndex, 2u);
    // Captions use the track number, not the row, so row 0 is Track 2; the disc artist is cleared.
    ApplyUnknownDiscCaptions(list);
    EXPECT_EQ(list.rows[0].caption, "Track 2");
    EXPECT_EQ(list.rows[2].caption, "Track 4");
    EXPECT_TRUE(list.disc.artist.isEmpty());
}

// The lead-out LBA is taken back to absolute time: 269850 + 150 = 270000 frames, 60:00.
TEST(TrackList, DiscSummaryShowsTheLeadOutTime) {
    // Lead-out at 60:00:00 shows 60:00 whatever the first track's start.
    EXPECT_EQ(FormatDiscSummary(MakeToc({33000, 40000}, 60 * 4500 - 150)), "02 - 60:00");
}

TEST(DetectCompilation, SplitsOnlyWhenEveryCaptionHasTheSeparator) {
    struct Case {
        QStringList captions;
        bool split;
        QStringList artists;
        QStringList titles;
    };
    // Separators are tried in order, " / " first, and one is used only if every caption has it;
    // each caption splits at its first occurrence, as "B: y: z" shows.
    const Case cases[] = {
        {{"A / x", "B / y"}, true, {"A", "B"}, {"x", "y"}},
        {{"A / x", "B y"}, false, {}, {"A / x", "B y"}},
        {{"A - x / z", "B - y"}, true, {"A", "B"}, {"x / z", "y"}}, // " / " not in all
        {{"A: x", "B: y: z"}, true, {"A", "B"}, {"x", "y: z"}},
        {{"A / x - q", "B / y"}, true, {"A", "B"}, {"x - q", "y"}}, // " / " tried first
    };
    for (const Case& c : cases) {
        TrackListModel list = listWithCaptions(c.captions);
        EXPECT_EQ(DetectCompilation(list), c.split) << c.captions.join("|").toStdString();
        for (int i = 0; i < c.captions.size(); ++i) {
            // Every row is deselected, split or not.
            EXPECT_FALSE(list.rows[i].selected);
            EXPECT_EQ(list.rows[i].caption, c.titles[i]);
            if (c.split) {
                EXPECT_EQ(list.rows[i].artist, c.artists[i]);
            }
        }
        // Only a split marks the disc as a compilation.
        EXPECT_EQ(list.disc.artist == "<< compilation disc >>", c.split);
    }
    TrackListModel empty;
    // No rows means no compilation.
    EXPECT_FALSE(DetectCompilation(empty));
}

struct HookLog {
    int lookups = 0, cdTextReads = 0, saves = 0, freedbQueries = 0;
};

// Builds hooks that succeed or find nothing as asked and count each call in log. Database captions
// carry an artist / title separator; CD-Text puts disc artist and album at index 0 and each track
// at its number, one title non-ASCII to check UTF-8 decoding.
DiscLoadHooks hooks(HookLog& log, bool inDatabase, bool hasCdText) {
    DiscLoadHooks h;
    h.lookupLocalDatabase = [&log, inDatabase](const CDDA_TOC&) -> std::optional<LocalDiscData> {
        ++log.lookups;
        if (!inDatabase)
            return std::nullopt;
        LocalDiscData d;
        d.artist = "Db Artist";
        d.album = "Db Album";
        d.year = "1999";
        d.titles[0] = "V / one";
        d.titles[1] = "W / two";
        return d;
    };
    h.readCdText = [&log, hasCdText](CDDA_CDTEXT& t) {
        ++log.cdTextReads;
        if (!hasCdText)
            return false;
        strcpy(t.performers[0], "Text Artist");
        strcpy(t.titles[0], "Text Album");
        strcpy(t.titles[1], "Caf\xc3\xa9");
        strcpy(t.performers[1], "P1");
        strcpy(t.titles[2], "Second");
        return true;
    };
    h.saveDiscData = [&log](const CDDA_TOC&, const TrackListModel&) { ++log.saves; };
    h.startFreedbQuery = [&log](const CDDA_TOC&) { ++log.freedbQueries; };
    return h;
}

TEST(DiscLoad, LocalDatabaseFirstThenCdTextThenFreedb) {
    const CDDA_TOC toc = MakeToc({0, 1000}, 2000);
    struct Case {
        bool inDatabase, hasCdText, autoCdText, autoFreedb;
        DiscDataSource source;
        int cdTextReads, saves, freedbQueries;
    };
    // The database is consulted once in every case and, when it has the disc, nothing else runs.
    // CD-Text is read only with autoCdText on; a CD-Text hit is saved once and skips freedb,
    // otherwise freedb is queried only with autoFreedb on.
    const Case cases[] = {
        {true, true, true, true, DiscDataSource::LocalDatabase, 0, 0, 0},
        {false, true, true, true, DiscDataSource::CdText, 1, 1, 0},
        {false, true, false, true, DiscDataSource::None, 0, 0, 1},
        {false, false, true, true, DiscDataSource::None, 1, 0, 1},
        {false, false, true, false, DiscDataSource::None, 1, 0, 0},
    };
    for (const Case& c : cases) {
        HookLog log;
        TrackListModel list;
        EXPECT_EQ(LoadDisc(toc, {c.autoCdText, c.autoFreedb}, hooks(log, c.inDatabase, c.hasCdText),
                           list),
                  c.source);
        EXPECT_EQ(log.lookups, 1);
        EXPECT_EQ(log.cdTextReads, c.cdTextReads);
        EXPECT_EQ(log.saves, c.saves);
        EXPECT_EQ(log.freedbQueries, c.freedbQueries);
        ASSERT_EQ(list.rows.size(), 2u);
        switch (c.source) {
        case DiscDataSource::LocalDatabase:
            // Database captions of the form artist / title are split back.
            EXPECT_EQ(list.disc.artist, "<< compilation disc >>");
            EXPECT_EQ(list.disc.album, "Db Album");
            EXPECT_EQ(list.rows[1].artist, "W");
            EXPECT_EQ(list.rows[1].caption, "two");
            break;
        case DiscDataSource::CdText:
            EXPECT_EQ(list.disc.artist, "Text Artist");
            EXPECT_EQ(list.rows[0].caption, QString::fromUtf8("Caf\xc3\xa9"));
            EXPECT_EQ(list.rows[0].artist, "P1");
            EXPECT_EQ(list.rows[1].caption, "Second");
            break;
        case DiscDataSource::None:
            // With no source, rows keep the unknown-disc captions and the disc artist stays empty.
            EXPECT_EQ(list.rows[1].caption, "Track 2");
            EXPECT_TRUE(list.disc.artist.isEmpty());
            break;
        }
    }
}

TEST(DiscLoad, InvalidTocLoadsNothing) {
    HookLog log;
    TrackListModel list;
    CDDA_TOC toc{};
    // An all-empty TOC makes no rows and calls neither the database nor freedb.
    EXPECT_EQ(LoadDisc(toc, {}, hooks(log, true, true), list), DiscDataSource::None);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(log.lookups + log.freedbQueries, 0);
}

} // namespace
