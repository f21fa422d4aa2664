// Pieces of the CD audio access library that need no disc: the simulated-drive names and
// the records a drive answers from a track layout.

#include <gtest/gtest.h>

#include "cd/toc_block.h"
#include "disc_layout.h"
#include "sim_options.h"

namespace {

using namespace xacdda;

TEST(SimOptions, ParsesEveryOption) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimName("sim:/discs/a b.cue?error=10-12:3&error=99&jitter=40&seed=9&"
                             "notready=2&nodisc=1&readingtoc=4&badtoc=1&slow=5",
                             o, &error))
        << error;
    EXPECT_EQ(o.image, "/discs/a b.cue");
    ASSERT_EQ(o.errors.size(), 2u);
    EXPECT_EQ(o.errors[0].first, 10u);
    EXPECT_EQ(o.errors[0].last, 12u);
    EXPECT_EQ(o.errors[0].tries, 3u);
    EXPECT_EQ(o.errors[1].first, 99u);
    EXPECT_EQ(o.errors[1].last, 99u);
    EXPECT_EQ(o.errors[1].tries, 0u); // always
    EXPECT_EQ(o.jitter, 40u);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.notReady, 2u);
    EXPECT_EQ(o.noDisc, 1u);
    EXPECT_EQ(o.readingToc, 4u);
    EXPECT_TRUE(o.badToc);
    EXPECT_EQ(o.slowMs, 5u);
    ASSERT_TRUE(ParseSimName("sim:plain.cue", o, &error));
    EXPECT_EQ(o.image, "plain.cue");
    EXPECT_TRUE(o.errors.empty());
}

TEST(SimOptions, RejectsWhatItDoesNotUnderstand) {
    const char* bad[] = {
        "sim:",                                   // no image
        "sim:?jitter=1",                          // no image
        "image.cue?jitter=1",                     // not a sim name
        "sim:a.cue?colour=red",                   // unknown option
        "sim:a.cue?jitter=",                      // empty value
        "sim:a.cue?jitter=-1",                    // negative
        "sim:a.cue?jitter=5000",                  // beyond what an overlap can absorb
        "sim:a.cue?error=12-10",                  // backwards range
        "sim:a.cue?error=5:0",                    // zero tries
        "sim:a.cue?error=x",                      // not a number
        "sim:a.cue?slow=99999999",                // too slow
        "sim:a.cue?badtoc=2",                     // a flag
        "sim:a.cue?seed=99999999999999999999999", // overflow
        "sim:a.cue?notready=1x",                  // trailing junk
    };
    for (const char* name : bad) {
        SimOptions o;
        std::string error;
        EXPECT_FALSE(ParseSimName(name, o, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

DiscLayout twoSessions() {
    DiscLayout layout;
    layout.tracks = {{1, 0, 0x00, 1}, {2, 20000, 0x02, 1}, {3, 51400, 0x04, 2}};
    layout.leadOut = 60000;
    return layout;
}

TEST(DiscLayout, FullTocOfTwoSessionsAnalysesBackToTheTracks) {
    CDDA_FULLTOC full;
    twoSessions().FillFullToc(full);
    EXPECT_EQ(full.firstSession, 1);
    EXPECT_EQ(full.lastSession, 2);
    EXPECT_EQ(full.dataLength, 2 + 9 * 11); // A0, A1, A2 and the tracks of each session
    CDDA_TOC toc;
    ASSERT_TRUE(vx::TocFromFullToc(full, toc));
    EXPECT_EQ(toc.firstTrack, 1u);
    EXPECT_EQ(toc.lastTrack, 3u);
    EXPECT_EQ(toc.entries[2].lengthSectors, 51400u - 11400u - 20000u); // to session 1's end
    EXPECT_EQ(toc.entries[3].flags, CDDA_TRACK_FLAG_DATA);
    EXPECT_EQ(toc.entries[0].startLba, 60000u);
}

TEST(DiscLayout, PlainTocAndPositions) {
    CDDA_TOC toc;
    twoSessions().FillToc(toc);
    EXPECT_EQ(toc.entries[2].lengthSectors, 31400u); // the plain TOC runs to the next track
    EXPECT_EQ(toc.entries[2].startSecond, 28u);      // 20150 frames = 04:28:50
    CDDA_CURRENTPOS pos;
    ASSERT_TRUE(twoSessions().PositionAt(20100, pos));
    EXPECT_EQ(pos.track, 2);
    EXPECT_EQ(pos.adrControl, 0x21); // control 2 in the high nibble, ADR 1
    EXPECT_EQ(pos.absoluteLba - pos.relativeLba, 20000u);
    EXPECT_FALSE(twoSessions().PositionAt(60000, pos)); // the lead-out has no audio position
}

} // namespace
