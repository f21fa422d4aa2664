/*
 * Checks the rip log built from a RipLog record in three forms: the plain text, the JSON with the
 * same data, and the summary line. TwoTracks gives one clean, verified track and one failed,
 * unverified track, so every test sees both outcomes.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "rip/rip_log.h"

namespace vx {
namespace {

RipLog TwoTracks() {
    RipLog log;
    log.program = "Vexcord 6.2.0.1";
    log.drive = "sim:disc.cue";
    log.readMode = "Error Recovery";
    log.readOffset = 6;
    log.options = {"Copy mode: on-the-fly", "Encoder: FLAC"};
    // Track one has equal test and copy CRCs, a file and an AccurateRip result, so it counts as
    // ripped and as verified.
    RipLogTrack one;
    one.number = 1;
    one.file = "/music/01 One.flac";
    one.peakPercent = 100;
    one.testCrc = one.copyCrc = 0x0badf00d;
    one.accurateRip = "Accurately ripped (confidence 7) [1A2B3C4D]";
    one.status = "Done";
    one.ok = true;
    // Track two has no file, differing CRCs and no AccurateRip text, so it is the failed and
    // unverified case.
    RipLogTrack two;
    two.number = 2;
    two.peakPercent = 12.34;
    two.testCrc = 0x1;
    two.copyCrc = 0x2;
    two.skips = 3;
    two.syncFailures = 1;
    two.status = "Failed (Test and copy mismatch)";
    log.tracks = {one, two};
    return log;
}

TEST(RipLog, TextSaysWhatWasReadAndWhatCameOfEachTrack) {
    const QString text = RipLogText(TwoTracks());
    // Track numbers are zero-padded to two digits and peaks show one decimal (12.34 → 12.3). CRCs
    // are eight uppercase hex digits, and a missing file prints "-".
    for (const char* expected :
         {"Vexcord 6.2.0.1\n", "Drive: sim:disc.cue\n", "Read mode: Error Recovery\n",
          "Read offset: 6 samples\n", "Encoder: FLAC\n", "Track 01\n",
          "  File: /music/01 One.flac\n", "  Peak level: 100.0 %\n", "  Test CRC: 0BADF00D\n",
          "  AccurateRip: Accurately ripped (confidence 7) [1A2B3C4D]\n", "Track 02\n",
          "  File: -\n", "  Peak level: 12.3 %\n", "  Copy CRC: 00000002\n",
          "  Skipped sectors: 3, re-synchronised: 1\n",
          "  Status: Failed (Test and copy mismatch)\n", "1 of 2 tracks ripped, 1 of 1 accurate\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The summary is the last line. In "1 of 1 accurate", only tracks that carry AccurateRip text
    // are counted, so track two is left out of the denominator.
    EXPECT_TRUE(text.endsWith("accurate\n"));
}

TEST(RipLog, JsonCarriesTheSameData) {
    const QJsonObject o = RipLogJson(TwoTracks());
    EXPECT_EQ(o["readOffset"].toInt(), 6);
    const QJsonArray tracks = o["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0].toObject()["copyCrc"].toString(), "0BADF00D");
    // An empty AccurateRip text leaves the key out of that track's JSON instead of writing an
    // empty string.
    EXPECT_FALSE(tracks[1].toObject().contains("accurateRip"));
    EXPECT_FALSE(tracks[1].toObject()["ok"].toBool());
    EXPECT_EQ(o["summary"].toString(), "1 of 2 tracks ripped, 1 of 1 accurate");
}

TEST(RipLog, SummaryWithoutVerification) {
    RipLog log = TwoTracks();
    // With no track carrying an AccurateRip result, the accurate clause is dropped from the
    // summary altogether.
    for (RipLogTrack& t : log.tracks)
        t.accurateRip.clear();
    EXPECT_EQ(RipLogSummary(log), "1 of 2 tracks ripped");
}

} // namespace
} // namespace vx
