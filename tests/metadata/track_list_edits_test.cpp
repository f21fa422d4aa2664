// The track list's edits on a small disc: sorting as the column clicks go, moves, random
// order, the artist field, the selection summary and the clipboard text.

#include <gtest/gtest.h>

#include "cd/toc_block.h"
#include "metadata/track_list_edits.h"

namespace vx {
namespace {

// Four tracks of 3:05.00, 1:00.40, 4:59.40 and 2:00.00, starting at 0.
CDDA_TOC Toc() {
    // Lengths are in CD frames, 75 per second: 185 * 75 is 3:05.00, and 60 * 75 + 40 is one minute
    // and 40 frames.
    CDDA_TOC toc{};
    toc.firstTrack = 1;
    toc.lastTrack = 4;
    const uint32_t lengths[] = {185 * 75, 60 * 75 + 40, 299 * 75 + 40, 120 * 75};
    uint32_t start = 0;
    for (uint32_t t = 1; t <= 4; ++t) {
        toc.entries[t].startLba = start;
        SetTocEntryLength(toc.entries[t], lengths[t - 1]);
        start += lengths[t - 1];
    }
    // Entry 0 gets the position just past track 4.
    toc.entries[0].startLba = start;
    return toc;
}

TrackListModel List() {
    TrackListModel list;
    FillTrackListFromToc(Toc(), list);
    // The titles mix case so that title sorting can show case is ignored. Every row and the disc
    // share artist X, so clipboard text uses its one-artist form.
    const char* titles[] = {"bravo", "Alpha", "delta", "Charlie"};
    for (size_t i = 0; i < 4; ++i) {
        list.rows[i].caption = QString::fromLatin1(titles[i]);
        list.rows[i].artist = QStringLiteral("X");
    }
    list.disc.artist = QStringLiteral("X");
    list.disc.album = QStringLiteral("Y");
    return list;
}

// Gives the row order as zero-based track indexes.
std::vector<uint32_t> order(const TrackListModel& list) {
    std::vector<uint32_t> o;
    for (const TrackRow& r : list.rows)
        o.push_back(r.trackIndex);
    return o;
}

TEST(TrackListEdits, SortingFollowsTheClicks) {
    TrackListModel list = List();
    const CDDA_TOC toc = Toc();
    TrackSorter sorter;
    // After an ascending click State() gives a non-negative number that differs by column, and -1
    // after the descending second click. Length ascending is 1:00.40, 2:00, 3:05, 4:59.40, which
    // gives {1, 3, 0, 2}.
    const struct {
        SortColumn column;
        std::vector<uint32_t> order;
        int state;
    } clicks[] = {
        {SortColumn::Length, {1, 3, 0, 2}, 3},  // ascending first
        {SortColumn::Length, {2, 0, 3, 1}, -1}, // then descending
        {SortColumn::Title, {1, 0, 3, 2}, 0},   // case does not count
        {SortColumn::Title, {2, 3, 0, 1}, -1},  {SortColumn::Number, {0, 1, 2, 3}, 2},
        {SortColumn::Start, {3, 2, 1, 0}, -1}, // the same key as Number
    };
    // Each click acts on the order the previous one left, so the table must run top to bottom.
    for (const auto& c : clicks) {
        sorter.Sort(list, toc, c.column);
        EXPECT_EQ(order(list), c.order) << int(c.column);
        EXPECT_EQ(sorter.State(), c.state);
    }
}

TEST(TrackListEdits, MovesAndRandomOrderKeepEachRowsTrack) {
    TrackListModel list = List();
    // Rows 0 and 1 are copied to the end and given indexes 4 and 5, leaving six distinct rows to
    // follow through the moves.
    for (int i = 0; i < 2; ++i)
        list.rows.push_back(list.rows[size_t(i)]);
    for (size_t i = 4; i < 6; ++i)
        list.rows[i].trackIndex = uint32_t(i);
    MoveRowBelow(list, 4, 1); // row 5 dragged onto row 2 lands third
    EXPECT_EQ(order(list), (std::vector<uint32_t>{0, 1, 4, 2, 3, 5}));
    // Row 0 holds track 0 and row 3 holds track 2, so track 0 ends up after track 2.
    MoveRowBelow(list, 0, 3); // downwards: below the target too
    EXPECT_EQ(order(list), (std::vector<uint32_t>{1, 4, 2, 0, 3, 5}));
    MoveRowBelow(list, 9, 1); // nothing there: nothing happens
    EXPECT_EQ(order(list).size(), 6u);

    TrackListModel shuffled = List();
    // A fixed seed gives the same shuffle on every run. The test checks only that rows keep their
    // own numbers and sort back, not a particular order.
    std::mt19937 random(7);
    RandomizeRows(shuffled, random);
    for (const TrackRow& r : shuffled.rows)
        EXPECT_EQ(r.number, QString::asprintf("%02u", r.trackIndex + 1)); // its own number
    TrackSorter sorter;
    sorter.Sort(shuffled, Toc(), SortColumn::Number);
    EXPECT_EQ(order(shuffled), (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST(TrackListEdits, TheArtistFieldOverSeveralRows) {
    TrackListModel list = List();
    list.rows[2].artist = QStringLiteral("B");
    // The shared artist comes back, or kMultipleItems once the rows differ.
    EXPECT_EQ(ArtistOfRows(list, {0, 1}), "X");
    EXPECT_EQ(ArtistOfRows(list, {0, 1, 2}), kMultipleItems);
    // Rows 0 and 2 are selected; row 1 shows which rows an edit leaves alone.
    list.rows[0].selected = list.rows[2].selected = true;
    SetArtistOfSelectedRows(list, QString::fromLatin1(kMultipleItems)); // no row changes
    EXPECT_EQ(list.rows[2].artist, "B");
    SetArtistOfSelectedRows(list, QStringLiteral("New"));
    EXPECT_EQ(list.rows[0].artist, "New");
    EXPECT_EQ(list.rows[1].artist, "X");
    EXPECT_EQ(list.rows[2].artist, "New");
    for (TrackRow& r : list.rows)
        r.selected = false;
    SetArtistOfSelectedRows(list, QStringLiteral("All")); // none selected: every row
    EXPECT_EQ(ArtistOfRows(list, {0, 1, 2, 3}), "All");
}

TEST(TrackListEdits, SelectionSummary) {
    TrackListModel list = List();
    // Nothing selected gives an empty summary.
    EXPECT_EQ(SelectionSummary(list, Toc()), "");
    list.rows[0].selected = true;
    // 3:05.00 is 13875 frames of 2352 bytes, which is 32,634,000 bytes; divided by 1,048,576 that
    // shows as 31.12MB.
    EXPECT_EQ(SelectionSummary(list, Toc()), "1 Track selected - 03:05.00 (31.12MB)");
    list.rows[1].selected = true;
    // 13875 + 4540 frames is 43,312,080 bytes, or 41.31MB, and the times add to 4:05.40.
    EXPECT_EQ(SelectionSummary(list, Toc()), "2 Tracks selected - 04:05.40 (41.31MB)");
}

TEST(TrackListEdits, ClipboardTextCarriesSecondsIntoMinutes) {
    TrackListModel list = List();
    // Times round to whole seconds: 1:00 plus 40/75 becomes 1:01, 4:59 plus 40/75 becomes 5:00,
    // and 3:05 stays.
    EXPECT_EQ(ClipboardText(list, Toc()),
              "X - Y\r\n01. bravo (3:05)\r\n02. Alpha (1:01)\r\n03. delta (5:00)\r\n"
              "04. Charlie (2:00)\r\n");
    list.rows[1].artist = QStringLiteral("Z"); // a compilation: each row's artist
    list.disc.album.clear();
    EXPECT_EQ(ClipboardText(list, Toc()).section("\r\n", 0, 1),
              "01. X - bravo (3:05)\r\n02. Z - Alpha (1:01)");
}

TEST(TrackListEdits, CaseChangesAndSwaps) {
    TrackListModel list = List();
    list.rows[0].caption = QStringLiteral("THE FOOL ON THE HILL");
    list.rows[0].selected = true;
    // Only row 0 is selected, so only its caption changes.
    ChangeCase(list, CaseChange::Capitalize);
    EXPECT_EQ(list.rows[0].caption, "The Fool On The Hill");
    EXPECT_EQ(list.rows[1].caption, "Alpha"); // only the selected row
    ChangeCase(list, CaseChange::Sentence);
    EXPECT_EQ(list.rows[0].caption, "The fool on the hill");
    list.rows[0].selected = false;
    ChangeCase(list, CaseChange::Upper); // none selected: every row
    EXPECT_EQ(list.rows[3].caption, "CHARLIE");
    // With nothing selected the swap reaches row 3, as the upper-case change did.
    SwapArtistAndTitle(list);
    EXPECT_EQ(list.rows[3].caption, "X");
    EXPECT_EQ(list.rows[3].artist, "CHARLIE");
}

} // namespace
} // namespace vx
