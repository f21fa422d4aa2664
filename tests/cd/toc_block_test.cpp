/*
 * Checks the TOC block helpers: writing an entry's start and length as minute:second:frame fields,
 * flagging TOCs whose tracks run backwards, overlap, overrun the lead-out or are absent, and
 * rebuilding a per-track TOC from full-TOC descriptors over one or more sessions. The input comes
 * from makeFullToc, which encodes each row the way a drive reports it, so TocFromFullToc is tested
 * on descriptor bytes alone.
 */
#include <gtest/gtest.h>

#include "cd/toc_block.h"
#include "toc_test_support.h"

namespace {

using namespace vx;
using vx::test::MakeToc;

TEST(TocBlock, EntryStartAndLengthFields) {
    CDDA_TOC_ENTRY e{};
    // Start fields hold absolute time, so LBA 0 becomes 0:02:00; length fields hold plain
    // durations, so 4576 sectors become 1:01:01.
    SetTocEntryStart(e, 0);
    EXPECT_EQ(e.startMinute, 0u);
    EXPECT_EQ(e.startSecond, 2u);
    EXPECT_EQ(e.startFrame, 0u);
    SetTocEntryLength(e, 4500 + 75 + 1);
    EXPECT_EQ(e.lengthMinutes, 1u);
    EXPECT_EQ(e.lengthSeconds, 1u);
    EXPECT_EQ(e.lengthFrames, 1u);
}

TEST(TocBlock, SuspectTocs) {
    struct Case {
        const char* what;
        CDDA_TOC toc;
        bool suspect;
    };
    CDDA_TOC backwards = MakeToc({0, 1000, 2000, 3000}, 4000);
    SetTocEntryStart(backwards.entries[3], 500); // track 3 before track 2
    CDDA_TOC overlapping = MakeToc({0, 1000, 2000}, 3000);
    // Track 1 starts at 0, so 1001 sectors end one past track 2's start at 1000.
    overlapping.entries[1].lengthSectors = 1001;
    CDDA_TOC overflowing = MakeToc({0, 1000}, 3000);
    // A length far beyond the lead-out at 3000.
    overflowing.entries[1].lengthSectors = 0xFFFFFFF0u;
    CDDA_TOC empty{};
    const Case cases[] = {
        {"a sound TOC", MakeToc({0, 1000, 2000}, 3000), false},
        {"one track", MakeToc({0}, 3000), false},
        {"track 3 before track 2", backwards, true},
        {"a track running into the next", overlapping, true},
        {"a length that overflows", overflowing, true},
        {"no TOC at all", empty, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TocIsSuspect(c.toc), c.suspect) << c.what;
}

// A full TOC from (session, control, point, lba) rows.
struct Row {
    uint8_t session, control, point;
    uint32_t lba;
};
CDDA_FULLTOC makeFullToc(const std::vector<Row>& rows) {
    CDDA_FULLTOC full{};
    full.firstSession = 1;
    for (size_t i = 0; i < rows.size(); ++i) {
        uint8_t* d = full.descriptors[i];
        // Descriptor times are absolute, 150 frames past the LBA: row LBA 40000 gives 40150
        // frames, which is 8:55:25.
        const uint32_t f = rows[i].lba + 150;
        d[CDDA_FTD_SESSION] = rows[i].session;
        // 0x10 puts ADR 1 in the upper nibble; rows with control 4 come back flagged as data
        // tracks.
        d[CDDA_FTD_ADR_CONTROL] = uint8_t(0x10 | rows[i].control);
        d[CDDA_FTD_POINT] = rows[i].point;
        d[CDDA_FTD_PMIN] = uint8_t(f / 4500);
        d[CDDA_FTD_PSEC] = uint8_t(f / 75 % 60);
        d[CDDA_FTD_PFRAME] = uint8_t(f % 75);
        // The last row's session becomes lastSession, so rows are given in session order.
        full.lastSession = rows[i].session;
    }
    // The length counts bytes after the length field: two session bytes plus 11 per descriptor.
    full.dataLength = uint16_t(2 + rows.size() * 11);
    return full;
}

TEST(TocBlock, SessionAnalysisOfAnEnhancedCd) {
    // Two audio tracks in session 1, a data track in session 2.
    const CDDA_FULLTOC full = makeFullToc({{1, 0, 1, 0},
                                           {1, 0, 2, 10000},
                                           {1, 0, 0xA2, 20000},
                                           {2, 4, 3, 31400},
                                           {2, 4, 0xA2, 40000}});
    CDDA_TOC toc;
    ASSERT_TRUE(TocFromFullToc(full, toc));
    EXPECT_EQ(toc.firstTrack, 1u);
    EXPECT_EQ(toc.lastTrack, 3u);
    // Track 2 ends at session 1's lead-out, 20000 − 10000, not at track 3 in session 2.
    EXPECT_EQ(toc.entries[2].lengthSectors, 10000u); // ends at the session's lead-out
    EXPECT_EQ(toc.entries[3].startLba, 31400u);
    EXPECT_EQ(toc.entries[3].lengthSectors, 8600u);
    EXPECT_EQ(toc.entries[3].flags, CDDA_TRACK_FLAG_DATA);
    EXPECT_EQ(toc.entries[1].flags, 0);
    EXPECT_EQ(toc.entries[0].startLba, 40000u); // the last session's lead-out
    EXPECT_EQ(toc.entries[0].startMinute, 8u);
}

TEST(TocBlock, ASingleSessionDiscIsAnalysedOnlyWhenAnyDiscWillDo) {
    const CDDA_FULLTOC one = makeFullToc({{1, 0, 1, 0}, {1, 0, 2, 4000}, {1, 0, 0xA2, 9000}});
    CDDA_TOC toc;
    // Several rejects a one-session disc; Any accepts it and ends track 2 at the lead-out: 9000 −
    // 4000 = 5000.
    EXPECT_FALSE(TocFromFullToc(one, toc, SessionsNeeded::Several));
    ASSERT_TRUE(TocFromFullToc(one, toc, SessionsNeeded::Any));
    EXPECT_EQ(toc.firstTrack, 1u);
    EXPECT_EQ(toc.lastTrack, 2u);
    EXPECT_EQ(toc.entries[1].lengthSectors, 4000u);
    EXPECT_EQ(toc.entries[2].lengthSectors, 5000u);
    EXPECT_EQ(toc.entries[0].startLba, 9000u);
    // No lead-out at all is no TOC.
    EXPECT_FALSE(TocFromFullToc(makeFullToc({{1, 0, 1, 0}, {1, 0, 2, 4000}}), toc));
}

TEST(TocBlock, SessionAnalysisFailures) {
    CDDA_TOC toc;
    // Single session, when a second one is needed.
    EXPECT_FALSE(TocFromFullToc(makeFullToc({{1, 0, 1, 0}, {1, 0, 0xA2, 9000}}), toc,
                                SessionsNeeded::Several));
    // A track of length 0.
    EXPECT_FALSE(TocFromFullToc(
        makeFullToc({{1, 0, 1, 0}, {1, 0, 2, 0}, {1, 0, 0xA2, 9000}, {2, 4, 0xA2, 20000}}), toc));
    // No tracks at all.
    EXPECT_FALSE(TocFromFullToc(makeFullToc({{1, 0, 0xA2, 9000}, {2, 4, 0xA2, 20000}}), toc));
    // A length that claims more descriptors than the buffer holds is bounded.
    CDDA_FULLTOC huge = makeFullToc({{1, 0, 1, 0}, {1, 0, 0xA2, 9000}});
    // The descriptor count is capped at the buffer, so the two real rows still give track 1.
    huge.dataLength = 0xFFFF;
    ASSERT_TRUE(TocFromFullToc(huge, toc));
    EXPECT_EQ(toc.lastTrack, 1u);
}

} // namespace
