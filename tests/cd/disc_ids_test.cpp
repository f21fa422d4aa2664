/*
 * Checks the FreeDB and local disc identifiers computed from a TOC. FreeDB IDs must match
 * libdiscid for layouts of 1 to 99 tracks, and a disc starting at track 3 must count only its own
 * tracks. A hand-worked TOC must give its known values, and the local ID must sum the minute,
 * second and frame fields separately. An impossible track count must yield zero for both IDs.
 */
#include <discid/discid.h>
#include <gtest/gtest.h>

#include "cd/disc_ids.h"
#include "toc_test_support.h"

namespace {

using namespace vx;
using vx::test::MakeToc;

// libdiscid takes offsets with the 150-sector lead-in added, the lead-out in slot 0 and each track
// in the slot of its own number.
std::string libdiscidFreedbId(const CDDA_TOC& toc) {
    DiscId* d = discid_new();
    int offsets[100] = {};
    offsets[0] = int(toc.entries[0].startLba) + 150;
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t)
        offsets[t] = int(toc.entries[t].startLba) + 150;
    EXPECT_EQ(discid_put(d, int(toc.firstTrack), int(toc.lastTrack), offsets), 1);
    std::string id = discid_get_freedb_id(d);
    discid_free(d);
    return id;
}

TEST(DiscIds, FreedbIdAgreesWithLibdiscid) {
    std::vector<CDDA_TOC> tocs = {
        MakeToc({0}, 750),
        MakeToc({0, 15000, 30123, 45000}, 200000),
        MakeToc({182, 18575, 40112, 65000, 88000, 123456, 200000}, 333000),
    };
    std::vector<uint32_t> many;
    for (uint32_t i = 0; i < 99; ++i)
        many.push_back(i * 3000 + (i * 37) % 75);
    tocs.push_back(MakeToc(many, 99 * 3000 + 40));
    for (const CDDA_TOC& toc : tocs)
        EXPECT_EQ(FormatFreedbDiscId(ComputeFreedbDiscId(toc)).toStdString(),
                  libdiscidFreedbId(toc));
}

TEST(DiscIds, DiscStartingAfterTrackOneCountsItsOwnTracks) {
    // Tracks 3-6: four tracks, time measured from track 3 (libdiscid assumes track 1 here).
    const CDDA_TOC toc = MakeToc({0, 11, 22, 33}, 100 * 75, 3);
    EXPECT_EQ(ComputeFreedbDiscId(toc) & 0xFF, 4u);
    EXPECT_EQ((ComputeFreedbDiscId(toc) >> 8) & 0xFFFF, 100u);
}

TEST(DiscIds, FreedbIdOfAKnownDisc) {
    // One track at LBA 0 (00:02:00), lead-out at 60:00:00: digit sum 2, 3598 s, 1 track.
    const CDDA_TOC toc = MakeToc({0}, 60 * 4500 - 150);
    // 3598 seconds is the lead-out's 3600 seconds less the track's start at 2 seconds.
    EXPECT_EQ(ComputeFreedbDiscId(toc), (2u << 24) | (3598u << 8) | 1u);
    // 0x0e0e is 3598, and the ID prints as eight lowercase hex digits.
    EXPECT_EQ(FormatFreedbDiscId(0x020e0e01), QStringLiteral("020e0e01"));
}

TEST(DiscIds, LocalIdSumsTheStartFieldsSeparately) {
    // 00:02:00 and 01:00:00 and 02:10:74: minutes 3, seconds 12, frames 74.
    const CDDA_TOC toc = MakeToc({0, 4350, 2 * 4500 + 10 * 75 + 74 - 150}, 20000);
    EXPECT_EQ(ComputeLocalDiscId(toc), (3u << 16) + (12u << 8) + 74u);
    // 0x30C4A is 3 << 16 | 0x0C << 8 | 0x4A, that is 3, 12 and 74, printed in uppercase without
    // leading zeros.
    EXPECT_EQ(FormatLocalDiscId(0x30C4A), QStringLiteral("30C4A"));
    // The lead-out does not take part.
    CDDA_TOC other = toc;
    SetTocEntryStart(other.entries[0], 90000);
    EXPECT_EQ(ComputeLocalDiscId(other), ComputeLocalDiscId(toc));
}

TEST(DiscIds, InvalidTocGivesZeroNotGarbage) {
    CDDA_TOC toc = MakeToc({0}, 750);
    // A last track of 200 is past the 99-track limit, so both IDs give 0.
    toc.lastTrack = 200;
    EXPECT_EQ(ComputeFreedbDiscId(toc), 0u);
    EXPECT_EQ(ComputeLocalDiscId(toc), 0u);
}

} // namespace
