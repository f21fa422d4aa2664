// The disc ids and the database file's path, against values worked out by hand from the
// format's definition and against published ids of real discs.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cd/toc_block.h"
#include "metadata/accuraterip_ids.h"

namespace vx {
namespace {

struct TocTrack {
    uint32_t lba;
    bool data = false;
};

CDDA_TOC tocOf(const std::vector<TocTrack>& tracks, uint32_t leadOut) {
    CDDA_TOC toc;
    std::memset(&toc, 0, sizeof toc);
    toc.firstTrack = 1;
    toc.lastTrack = uint32_t(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        CDDA_TOC_ENTRY& e = toc.entries[i + 1];
        SetTocEntryStart(e, tracks[i].lba);
        const uint32_t end = i + 1 < tracks.size() ? tracks[i + 1].lba : leadOut;
        SetTocEntryLength(e, end - tracks[i].lba);
        e.flags = tracks[i].data ? CDDA_TRACK_FLAG_DATA : 0;
    }
    SetTocEntryStart(toc.entries[0], leadOut);
    return toc;
}

std::string fullId(const CDDA_TOC& toc) {
    const auto ids = ComputeArDiscIds(toc);
    return ids ? ArFileName(*ids).toStdString() : "none";
}

// Three tracks at 0, 1000 and 2500, lead-out 4000:
//   id1 = 0 + 1000 + 2500 + 4000 = 7500 = 0x1d4c
//   id2 = 1×1 (offset 0 counts as 1) + 1000×2 + 2500×3 + 4000×4 = 25501 = 0x639d
//   freedb: starts 2, 15, 35 s → digit sums 2 + 6 + 8 = 16; 55 - 2 = 53 s; 3 tracks
TEST(AccurateRipIds, SmallTocByHand) {
    const auto ids = ComputeArDiscIds(tocOf({{0}, {1000}, {2500}}, 4000));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->audioTracks, 3u);
    EXPECT_EQ(ids->id1, 0x1d4cu);
    EXPECT_EQ(ids->id2, 0x639du);
    EXPECT_EQ(ids->freedbId, 0x10003503u);
    EXPECT_EQ(ArFileName(*ids), "dBAR-003-00001d4c-0000639d-10003503.bin");
    EXPECT_EQ(ArUrlPath(*ids), "/accuraterip/c/4/d/dBAR-003-00001d4c-0000639d-10003503.bin");
    EXPECT_EQ(ids->audioTrackNumbers, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(AccurateRipIds, PublishedIdsOfRealDiscs) {
    // Four audio tracks.
    EXPECT_EQ(fullId(tocOf({{0}, {11413}, {25024}, {45713}}, 55220)),
              "dBAR-004-0002189a-00087f33-1f02e004.bin");
    // An enhanced CD: ten audio tracks, then a data track in the second session. The two
    // sums leave the data track out but end at the disc's lead-out; the freedb id counts
    // all eleven tracks.
    const std::vector<TocTrack> enhanced = {{0},      {12617},  {40337},       {63075},
                                            {93260},  {117965}, {151715},      {184190},
                                            {215110}, {247305}, {281585, true}};
    const CDDA_TOC toc = tocOf(enhanced, 333651);
    EXPECT_EQ(fullId(toc), "dBAR-010-00164419-00b9f6e2-9e11600b.bin");
    EXPECT_EQ(ComputeArDiscIds(toc)->audioTrackNumbers.back(), 10u);
}

// Mixed mode: a data track first; the audio tracks are numbered from 1 among themselves.
//   id1 = 1000 + 2500 + 4000 = 7500; id2 = 1000×1 + 2500×2 + 4000×3 = 18000 = 0x4650
TEST(AccurateRipIds, DataTrackFirstIsLeftOutOfBothSums) {
    const auto ids = ComputeArDiscIds(tocOf({{0, true}, {1000}, {2500}}, 4000));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->audioTracks, 2u);
    EXPECT_EQ(ids->id1, 7500u);
    EXPECT_EQ(ids->id2, 0x4650u);
    EXPECT_EQ(ids->audioTrackNumbers, (std::vector<uint32_t>{2, 3}));
}

TEST(AccurateRipIds, NoIdsWithoutAudioOrWithoutATrackRange) {
    EXPECT_FALSE(ComputeArDiscIds(tocOf({{0, true}}, 4000)));
    CDDA_TOC bad = tocOf({{0}}, 4000);
    bad.firstTrack = 0;
    EXPECT_FALSE(ComputeArDiscIds(bad));
    bad.firstTrack = 5;
    bad.lastTrack = 2;
    EXPECT_FALSE(ComputeArDiscIds(bad));
}

} // namespace
} // namespace vx
