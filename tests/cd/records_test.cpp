/*
 * Checks conversions between logical block addresses and minute:second:frame times, the byte
 * offsets of the TOC and drive position blocks, and that a fresh disc record holds 99 tracks with
 * the last unselected.
 */
#include <gtest/gtest.h>

#include "cd/cdda_layout.h"
#include "cd/msf.h"
#include "cd/records.h"

namespace {

using namespace vx;

TEST(Msf, AbsoluteTimeOfALogicalAddress) {
    // Absolute time runs 150 frames ahead of LBA: 4350 + 150 = 4500 frames, 60 seconds of 75
    // frames, so 1:00:00.
    EXPECT_EQ(LbaToMsf(0), (Msf{0, 2, 0}));
    EXPECT_EQ(LbaToMsf(4350), (Msf{1, 0, 0}));
    EXPECT_EQ(MsfToLba(Msf{0, 2, 0}), 0u);
    EXPECT_EQ(MsfToLba(Msf{0, 1, 20}), 0u); // inside the pre-gap
    EXPECT_EQ(MsfToFrames(Msf{60, 0, 0}), 270000u);
    for (uint32_t lba : {0u, 1u, 74u, 75u, 4499u, 333000u})
        EXPECT_EQ(MsfToLba(LbaToMsf(lba)), lba);
    // 13888 frames are 185 seconds and 13 frames, shown as minutes:seconds.frames.
    EXPECT_EQ(FormatMsf(FramesToMsf(13888)), QStringLiteral("03:05.13"));
}

TEST(Layouts, TocBlockFieldsSitWhereTheLibraryWritesThem) {
    CDDA_TOC toc{};
    auto* bytes = reinterpret_cast<const uint8_t*>(&toc);
    toc.entries[0].startMinute = 60; // lead-out at 60:00:00
    toc.entries[1].flags = CDDA_TRACK_FLAG_DATA;
    toc.entries[1].lengthSectors = 0x11223344;
    EXPECT_EQ(bytes[8 + 1], 60);
    EXPECT_EQ(bytes[8 + 33], CDDA_TRACK_FLAG_DATA);
    // lengthSectors lies at entry offset 29, low byte first.
    EXPECT_EQ(bytes[8 + 33 + 29], 0x44);
    EXPECT_EQ(bytes[8 + 33 + 32], 0x11);
    EXPECT_EQ(offsetof(CDDA_CURRENTPOS, absoluteLba), 3u);
    EXPECT_EQ(offsetof(CDDA_CURRENTPOS, relativeLba), 7u);
    EXPECT_EQ(offsetof(CDDA_FULLTOC, descriptors), 4u);
}

TEST(Records, DiscDefaultsMatchAFreshStart) {
    CDISCINFO d;
    EXPECT_EQ(d.tracks.size(), 99u);
    EXPECT_FALSE(d.tracks[98].selected);
}

} // namespace
