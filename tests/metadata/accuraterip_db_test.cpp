// The database reply: damaged replies are refused with a reason, whole ones read back;
// and the per-track verdicts drawn from them.

#include <gtest/gtest.h>

#include <vector>

#include "metadata/accuraterip_db.h"
#include "metadata/accuraterip_verdict.h"

namespace vx {
namespace {

// Every pressing built by pressing() copies these ids unless it is given others.
ArDiscIds disc() {
    ArDiscIds ids;
    ids.audioTracks = 3;
    ids.id1 = 0x1d4c;
    ids.id2 = 0x639d;
    ids.freedbId = 0x10003503;
    ids.audioTrackNumbers = {1, 2, 3};
    return ids;
}

ArPressing pressing(std::vector<ArTrackEntry> tracks, const ArDiscIds& ids = disc()) {
    return {ids.id1, ids.id2, ids.freedbId, std::move(tracks)};
}

std::vector<ArPressing> twoPressings() {
    // Entries are confidence, checksum and frame-450 sum; the second pressing holds an empty {0,
    // 0, 0} entry for track 2.
    return {pressing({{5, 0x11111111, 0xa1}, {6, 0x22222222, 0xa2}, {7, 0x33333333, 0xa3}}),
            pressing({{200, 0x44444444, 0xb1}, {0, 0, 0}, {255, 0xffffffff, 0xb3}})};
}

TEST(AccurateRipReply, AWholeReplyReadsBack) {
    const std::vector<uint8_t> bytes = EncodeArReply(twoPressings());
    // A 13-byte header per pressing plus 9 bytes per track: 2 * (13 + 27) = 80.
    ASSERT_EQ(bytes.size(), 2 * (13 + 3 * 9));
    const ArReply reply = ParseArReply(bytes, disc());
    ASSERT_TRUE(reply.error.isEmpty()) << reply.error.toStdString();
    ASSERT_EQ(reply.pressings.size(), 2u);
    const ArTrackEntry& e = reply.pressings[1].tracks[2];
    EXPECT_EQ(e.confidence, 255u);
    EXPECT_EQ(e.checksum, 0xffffffffu);
    EXPECT_EQ(e.frame450, 0xb3u);
    EXPECT_EQ(reply.pressings[0].tracks[1].checksum, 0x22222222u);
    // Little-endian on the wire.
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 0x4c);
    EXPECT_EQ(bytes[2], 0x1d);
}

TEST(AccurateRipReply, DamagedRepliesAreRefusedWithTheReason) {
    const std::vector<uint8_t> good = EncodeArReply(twoPressings());
    ArDiscIds other = disc();
    other.id2 += 1;
    // 501 copies, one over the limit that the error names as 500.
    std::vector<ArPressing> many(kMaxArPressings + 1, twoPressings()[0]);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    auto plus = [&](std::vector<uint8_t> extra) {
        std::vector<uint8_t> b = good;
        b.insert(b.end(), extra.begin(), extra.end());
        return b;
    };
    // Byte 0 is the first pressing's track count.
    auto withCount = [&](uint8_t count) {
        std::vector<uint8_t> b = good;
        b[0] = count;
        return b;
    };
    // cut(7) stops inside the 13-byte header, and 13 + 2 * 9 + 4 stops 4 bytes into pressing 1's
    // third track. One byte too many is read as the start of a third pressing, and 13 zero bytes
    // make a whole header with a count of 0.
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"header cut", cut(7), "pressing 1 is cut short in its header"},
        {"tracks cut", cut(13 + 2 * 9 + 4), "pressing 1 is cut short in its tracks"},
        {"second pressing cut", cut(good.size() - 1), "pressing 2 is cut short in its tracks"},
        {"one byte more", plus({0}), "pressing 3 is cut short in its header"},
        {"a header more", plus(std::vector<uint8_t>(13, 0)), "pressing 3 has 0 tracks"},
        {"fewer tracks", withCount(2), "pressing 1 has 2 tracks, the disc has 3"},
        {"more tracks", withCount(4), "pressing 1 has 4 tracks, the disc has 3"},
        {"absurd count", withCount(255), "pressing 1 has 255 tracks"},
        {"no tracks", withCount(0), "pressing 1 has 0 tracks"},
        {"another disc", EncodeArReply({pressing({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, other)}),
         "pressing 1 is for another disc"},
        {"too many pressings", EncodeArReply(many), "more than 500 pressings"},
        {"too large", std::vector<uint8_t>(kMaxArReplyBytes + 1, 3), "bytes, more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ArReply reply = ParseArReply(c.bytes, disc());
        // No case returns part of a reply: pressings stay empty even where earlier pressings were
        // whole.
        EXPECT_TRUE(reply.pressings.empty());
        EXPECT_TRUE(reply.error.contains(QString::fromLatin1(c.reason)))
            << reply.error.toStdString();
        EXPECT_TRUE(reply.error.startsWith("The AccurateRip reply is damaged"));
    }
}

ArTrackSums sums(uint32_t v1, uint32_t v2) {
    ArTrackSums s;
    s.v1 = v1;
    s.v2 = v2;
    return s;
}

TEST(AccurateRipVerdict, EachTrackAgainstEveryPressing) {
    // Track 1 matches pressing 1 by v1 and pressing 2 by v2; track 2 matches nothing where
    // the database has data; track 3 matches pressing 2 by v2 only.
    const std::vector<ArPressing> ps = twoPressings();
    // Track 1's v1 matches pressing 1 (confidence 5) and its v2 matches pressing 2 (200), giving
    // 205. Track 2's v1 misses 0x22222222 by one, and pressing 2 has no entry there. Track 3's v2
    // matches pressing 2 at 255.
    const std::vector<ArTrackSums> tracks = {
        sums(0x11111111, 0x44444444), sums(0x22222223, 0x0badf00d), sums(0x12345678, 0xffffffff)};
    const auto v = JudgeArTracks(disc(), tracks, ps);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].verdict, ArVerdict::Accurate);
    EXPECT_EQ(v[0].confidence, 205u);
    // The bracketed value is the rip's v2 sum.
    EXPECT_EQ(v[0].text, "Accurately ripped (confidence 205) [44444444] (AccurateRip v1+v2)");
    EXPECT_EQ(v[1].verdict, ArVerdict::NotAccurate);
    EXPECT_EQ(v[1].confidence, 6u);
    // The best database entry for track 2 is pressing 1's, with confidence 6.
    EXPECT_EQ(v[1].text, "Not accurate (checksum [0BADF00D], v1 [22222223]; the database's best "
                         "is [22222222] with confidence 6)");
    EXPECT_EQ(v[2].verdict, ArVerdict::Accurate);
    EXPECT_TRUE(v[2].v2Matched);
    EXPECT_FALSE(v[2].v1Matched);
    EXPECT_EQ(v[2].text, "Accurately ripped (confidence 255) [FFFFFFFF] (AccurateRip v2)");
    // One track alone, as a rip of some tracks judges them.
    EXPECT_EQ(JudgeArTrack(disc(), 2, tracks[2], ps).text, v[2].text);
    EXPECT_EQ(JudgeArTrack(disc(), 3, tracks[2], ps).verdict, ArVerdict::NotInDatabase);
}

TEST(AccurateRipVerdict, NothingToCompareWithIsNotInDatabase) {
    const std::vector<ArTrackSums> tracks(3, sums(0, 0));
    for (const auto& v : JudgeArTracks(disc(), tracks, {})) {
        EXPECT_EQ(v.verdict, ArVerdict::NotInDatabase);
        EXPECT_EQ(v.text, "Not in database");
    }
    // Entries of confidence 0 hold nothing, even where the checksum would match.
    const std::vector<ArPressing> empty = {pressing({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})};
    // Here the sums are 0 and equal the stored checksums of 0, yet confidence 0 rules them out.
    EXPECT_EQ(JudgeArTracks(disc(), tracks, empty)[1].verdict, ArVerdict::NotInDatabase);
    // A pressing of another disc is passed over.
    ArDiscIds other = disc();
    // Flipping one bit of freedbId alone makes the pressing foreign.
    other.freedbId ^= 1;
    const std::vector<ArPressing> foreign = {pressing({{9, 0, 0}, {9, 0, 0}, {9, 0, 0}}, other)};
    EXPECT_EQ(JudgeArTracks(disc(), tracks, foreign)[0].verdict, ArVerdict::NotInDatabase);
}

TEST(AccurateRipVerdict, Frame450SomeSamplesAwayTellsAnotherOffset) {
    ArTrackSums ours = sums(1, 2);
    // frame450 holds the sector-450 sum at each shift from firstShift upward, so index i stands
    // for shift firstShift + i.
    ours.firstShift = -3;
    ours.frame450 = {0x70, 0x71, 0x72, 0x99, 0x74, 0x75, 0x76}; // shifts -3..3
    const auto judgeWith = [&](uint32_t frame450) {
        const std::vector<ArPressing> ps = {
            pressing({{4, 0xdead, frame450}, {4, 0xdead, frame450}, {4, 0xdead, frame450}})};
        return JudgeArTracks(disc(), std::vector<ArTrackSums>(3, ours), ps)[0];
    };
    // 0x75 is at index 5, which is shift -3 + 5 = +2; the checksum 0xdead matches neither sum.
    const ArTrackVerdict later = judgeWith(0x75);
    EXPECT_EQ(later.verdict, ArVerdict::OtherOffset);
    EXPECT_EQ(later.shift, 2);
    EXPECT_EQ(later.text, "Not accurate: a pressing in the database (confidence 4) matches this "
                          "rip shifted by +2 samples, so the disc is another pressing or the read "
                          "offset is wrong [00000002]");
    // 0x70 at index 0 gives -3.
    EXPECT_EQ(judgeWith(0x70).shift, -3);
    // Sector 450 lines up: the audio itself differs.
    EXPECT_EQ(judgeWith(0x99).verdict, ArVerdict::NotAccurate);
    EXPECT_EQ(judgeWith(0x12345).verdict, ArVerdict::NotAccurate);
}

} // namespace
} // namespace vx
