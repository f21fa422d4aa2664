/*
 * Checks the cue-sheet builder against hand-worked session-at-once layouts. TrackBlocks turns a
 * byte count into whole blocks. BuildCueSheet turns those block counts into a CueSheetPlan, which
 * holds the drive's cue-sheet entries and a track table of start and length frames. The helpers
 * compare the entries byte for byte and against the rules an audio cue sheet must keep. The
 * refusal test checks both the error text and that a refused build leaves the plan as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "writer/cue_sheet_builder.h"

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies exactly count entries from the front of the entries array, so unused slots beyond count
// never reach the comparison. The expected eight-byte rows below must therefore match the
// in-memory layout of CueSheetEntry.
Bytes cueSheetBytes(const CueSheetBlock& cue) {
    Bytes bytes(static_cast<size_t>(cue.count) * sizeof(CueSheetEntry));
    std::memcpy(bytes.data(), cue.entries.data(), bytes.size());
    return bytes;
}

// Turns minutes, seconds and frames into a frame count at 75 frames a second and 4500 a minute.
// For example, 04:02:37 gives 4 * 4500 + 2 * 75 + 37 = 18187.
int frames(uint8_t m, uint8_t s, uint8_t f) {
    return m * 4500 + s * 75 + f;
}

// The session-at-once rules an audio disc's cue sheet has to keep, checked entry by entry:
// lead-in first, track 1 from 00:00:00 with its index 1 at 00:02:00, tracks numbered
// 1, 2, ... in rising addresses, the lead-out last, valid times, audio control bytes.
void expectSaoRules(const CueSheetBlock& cue, int tracks) {
    // There are three entries beyond the tracks (the lead-in, track 1's index 0 and the lead-out),
    // next to one index-1 entry per track.
    ASSERT_EQ(cue.count, tracks + 3);
    const auto& e = cue.entries;
    EXPECT_EQ(e[0].tno, 0x00);
    EXPECT_EQ(frames(e[0].min, e[0].sec, e[0].frame), 0);
    EXPECT_EQ(e[1].tno, 1);
    EXPECT_EQ(e[1].index, 0);
    EXPECT_EQ(frames(e[1].min, e[1].sec, e[1].frame), 0);
    EXPECT_EQ(frames(e[2].min, e[2].sec, e[2].frame), 150);
    int previous = 0;
    for (int i = 0; i < cue.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].ctlAdr, 0x01);
        EXPECT_EQ(e[i].scms, 0x00);
        EXPECT_LT(e[i].sec, 60);
        EXPECT_LT(e[i].frame, 75);
        const int at = frames(e[i].min, e[i].sec, e[i].frame);
        // Addresses may repeat but never fall: the lead-in and track 1's index 0 both sit at frame
        // 0.
        EXPECT_GE(at, previous);
        previous = at;
        // The entries from 2 up to the one before the lead-out are the tracks' index-1 entries, so
        // entry i holds track i - 1. The strict check on the next entry means each track spans at
        // least one frame.
        if (i >= 2 && i < cue.count - 1) {
            EXPECT_EQ(e[i].tno, i - 1);
            EXPECT_EQ(e[i].index, 1);
            EXPECT_EQ(e[i].dataForm, 0x00);
            EXPECT_GT(frames(e[i + 1].min, e[i + 1].sec, e[i + 1].frame), at);
        }
    }
    const CueSheetEntry& leadOut = e[cue.count - 1];
    EXPECT_EQ(leadOut.tno, 0xAA);
    EXPECT_EQ(leadOut.index, 0x01);
    EXPECT_EQ(leadOut.dataForm, 0x01);
    // The lead-out frame must equal the position the builder reports, which the tests also use as
    // the disc's end.
    EXPECT_EQ(frames(leadOut.min, leadOut.sec, leadOut.frame), cue.position);
}

TEST(CueSheet, TrackBlocksDropAPartialLastBlock) {
    struct Case {
        uint64_t bytes;
        uint64_t blocks;
    };
    // 529200 bytes are exactly 225 blocks of 2352 bytes, and one byte short of another block still
    // gives 225. The largest 32-bit count makes 1826091 blocks with 1263 bytes over, which are
    // dropped.
    for (const Case c : {Case{529200, 225}, Case{529200 + 2351, 225}, Case{529200 + 2352, 226},
                         Case{2351, 0}, Case{0, 0}, Case{4294967295ull, 1826091}}) {
        EXPECT_EQ(TrackBlocks(c.bytes), c.blocks) << c.bytes;
    }
}

TEST(CueSheet, OneThreeSecondTrack) {
    // 225 blocks are three seconds. With the 150-frame pregap, the lead-out lands at 150 + 225 =
    // 375, that is 00:05:00.
    const uint64_t blocks[] = {TrackBlocks(529200)};
    CueSheetPlan plan;
    ASSERT_TRUE(BuildCueSheet(blocks, false, plan));
    const Bytes expected = {
        0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, // lead-in, no CD-Text
        0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // track 1 index 0 at 00:00:00
        0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, // track 1 index 1 at 00:02:00
        0x01, 0xAA, 0x01, 0x01, 0x00, 0x00, 0x05, 0x00, // lead-out at 00:05:00
    };
    EXPECT_EQ(cueSheetBytes(plan.cueSheet), expected);
    EXPECT_EQ(plan.cueSheet.position, 375);
    EXPECT_EQ(plan.tracks.count, 1);
    // The table is indexed from 1, and start[count + 1] is the end of the last track, so it equals
    // total.
    EXPECT_EQ(plan.tracks.start[1], 150);
    EXPECT_EQ(plan.tracks.length[1], 225);
    EXPECT_EQ(plan.tracks.start[2], 375);
    EXPECT_EQ(plan.tracks.total, 375);
}

// Three tracks of 4:00:37, 4:00 and 2:44:45 with CD-Text: the bytes a drive receives, from
// the rules for an audio session at once (M:S:F in binary, not BCD; no pregaps after track 1).
TEST(CueSheet, ThreeTracksWithCdText) {
    const uint64_t blocks[] = {18037, 18000, 12345};
    CueSheetPlan plan;
    ASSERT_TRUE(BuildCueSheet(blocks, true, plan));
    const Bytes expected = {
        0x01, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, // lead-in: R-W from the host
        0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // track 1 pregap at 00:00:00
        0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, // track 1 at 00:02:00 (150)
        0x01, 0x02, 0x01, 0x00, 0x00, 0x04, 0x02, 0x25, // track 2 at 04:02:37 (18187)
        0x01, 0x03, 0x01, 0x00, 0x00, 0x08, 0x02, 0x25, // track 3 at 08:02:37 (36187)
        0x01, 0xAA, 0x01, 0x01, 0x00, 0x0A, 0x2F, 0x07, // lead-out at 10:47:07 (48532)
    };
    EXPECT_EQ(cueSheetBytes(plan.cueSheet), expected);
    expectSaoRules(plan.cueSheet, 3);
    const TrackTable& t = plan.tracks;
    EXPECT_EQ(t.count, 3);
    // start[4], one past the last track, is the lead-out address 36187 + 12345 = 48532.
    EXPECT_EQ((std::vector<int32_t>{t.start[1], t.start[2], t.start[3], t.start[4]}),
              (std::vector<int32_t>{150, 18187, 36187, 48532}));
    EXPECT_EQ((std::vector<int32_t>{t.length[1], t.length[2], t.length[3]}),
              (std::vector<int32_t>{18037, 18000, 12345}));
    EXPECT_EQ(t.total, 48532);
}

// 99 tracks: the end of the last one still has its slot in the table.
TEST(CueSheet, NinetyNineTracks) {
    std::vector<uint64_t> blocks(99);
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The lengths run from 300 to 398, so every track differs and a shifted slot would show.
        blocks[i] = 300 + i;
    }
    CueSheetPlan plan;
    ASSERT_TRUE(BuildCueSheet(blocks, false, plan));
    expectSaoRules(plan.cueSheet, 99);
    const TrackTable& t = plan.tracks;
    EXPECT_EQ(t.count, 99);
    int64_t end = 150;
    for (int k = 1; k <= 99; ++k) {
        EXPECT_EQ(t.start[k], end) << k;
        EXPECT_EQ(t.length[k], 300 + k - 1) << k;
        end += t.length[k];
    }
    EXPECT_EQ(t.start[100], end);
    EXPECT_EQ(t.total, end);
    // Entry i holds track i - 1, so track 99's index-1 entry is entries[100], just before the
    // lead-out.
    EXPECT_EQ(plan.cueSheet.entries[100].tno, 99);
}

TEST(CueSheet, RefusesWhatNoDiscCanHold) {
    // With the 150-frame pregap, tracks totalling lastFits blocks put the lead-out exactly at
    // kMaxCueSheetFrames, which the last check shows as 99:59:74. One block more is refused.
    const uint64_t lastFits = kMaxCueSheetFrames - 150;
    struct Case {
        const char* what;
        std::vector<uint64_t> blocks;
        const char* message;
    };
    // The last two cases would slip past a plain sum: 2^40 does not fit 32 bits, and UINT64_MAX +
    // 2 wraps to 1 in unsigned 64-bit arithmetic. Both must still be refused as too long.
    const std::vector<Case> cases = {
        {"no tracks", {}, "no tracks"},
        {"100 tracks", std::vector<uint64_t>(100, 300), "at most 99 tracks, not 100"},
        {"an empty track", {300, 0, 300}, "Track 2 holds less than one block"},
        {"past 99:59:74", {lastFits - 299, 300}, "too long for one CD"},
        {"a count past 32 bits", {300, uint64_t{1} << 40}, "too long for one CD"},
        {"counts that wrap when summed", {UINT64_MAX, 2}, "too long for one CD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CueSheetPlan plan;
        // An impossible count acts as a marker: a refused build must leave it untouched rather
        // than half-fill the plan.
        plan.cueSheet.count = -7;
        QString error;
        EXPECT_FALSE(BuildCueSheet(c.blocks, false, plan, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        EXPECT_EQ(plan.cueSheet.count, -7);
    }
    // lastFits - 300 + 300 is exactly lastFits blocks, the longest length still accepted.
    const uint64_t fits[] = {lastFits - 300, 300};
    CueSheetPlan plan;
    ASSERT_TRUE(BuildCueSheet(fits, false, plan));
    const CueSheetEntry& leadOut = plan.cueSheet.entries[plan.cueSheet.count - 1];
    EXPECT_EQ((std::vector<int>{leadOut.min, leadOut.sec, leadOut.frame}),
              (std::vector<int>{99, 59, 74}));
}

} // namespace
} // namespace vx
