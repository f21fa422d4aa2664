// Pieces of the CD audio access library that need no disc: the simulated-drive names and
// the records a drive answers from a track layout.

#include <gtest/gtest.h>

#include <cstring>

#include "cd/toc_block.h"
#include "disc_layout.h"
#include "mmc_replies.h"
#include "sim_options.h"

namespace {

using namespace xacdda;

// Parses one name carrying every option at once; the image part keeps its space, so everything
// between "sim:" and "?" is taken as the path.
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
    // A bare "error=99" becomes the one-sector range 99-99, and leaving out ":tries" leaves tries
    // at 0.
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
    // The same SimOptions is reused here, and the errors and garbles from the first parse are gone
    // afterwards, so a parse resets the object rather than adding to it.
    ASSERT_TRUE(ParseSimName("sim:plain.cue", o, &error));
    EXPECT_EQ(o.image, "plain.cue");
    EXPECT_TRUE(o.errors.empty());
    EXPECT_TRUE(o.garbles.empty());
}

TEST(SimOptions, GarbleRangesAreKeptApartFromErrors) {
    SimOptions o;
    std::string error;
    // Garble and error ranges share the first-last:tries form but go to separate lists, each kept
    // in the order given; the error between the two garbles does not disturb their order.
    ASSERT_TRUE(ParseSimName("sim:a.cue?garble=150-151:1&error=7&garble=9000", o, &error)) << error;
    ASSERT_EQ(o.garbles.size(), 2u);
    EXPECT_EQ(o.garbles[0].first, 150u);
    EXPECT_EQ(o.garbles[0].last, 151u);
    EXPECT_EQ(o.garbles[0].tries, 1u);
    EXPECT_EQ(o.garbles[1].first, 9000u);
    EXPECT_EQ(o.garbles[1].tries, 0u); // every read
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_EQ(o.errors[0].first, 7u);
    // At most 64 garbled ranges: each read walks every one.
    std::string many = "sim:a.cue?";
    for (int i = 0; i < 64; ++i)
        many += "garble=" + std::to_string(i) + "&";
    // `many` ends with "&" and still parses, so an empty trailing parameter is accepted; only the
    // sixty-fifth garble range is refused.
    EXPECT_TRUE(ParseSimName(many, o, &error)) << error;
    EXPECT_FALSE(ParseSimName(many + "garble=64", o, &error));
    EXPECT_EQ(error, "bad value for simulated-drive option 'garble'");
}

TEST(SimOptions, ReadOffsetBothWays) {
    SimOptions o;
    std::string error;
    // Offsets may be negative; with -5880 accepted here and 5881 and -5881 refused below, the
    // accepted span is -5880 to 5880.
    for (auto [text, value] : {std::pair{"667", 667}, {"-30", -30}, {"0", 0}, {"-5880", -5880}}) {
        ASSERT_TRUE(ParseSimName(std::string("sim:a.cue?offset=") + text, o, &error)) << error;
        EXPECT_EQ(o.offset, value) << text;
    }
}

TEST(SimOptions, RejectsWhatItDoesNotUnderstand) {
    // Each name must be refused and must leave a non-empty error text; the trailing comments say
    // which rule each one breaks.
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
        "sim:a.cue?garble=",                      // empty value
        "sim:a.cue?garble=9-3",                   // backwards range
        "sim:a.cue?garble=4:0",                   // zero reads
        "sim:a.cue?garble=4:1000001",             // too many reads
        "sim:a.cue?garble=-4",                    // negative
        "sim:a.cue?garble=4294967296",            // beyond a sector address
        "sim:a.cue?garble=1-2-3",                 // junk
        "sim:a.cue?slow=99999999",                // too slow
        "sim:a.cue?badtoc=2",                     // a flag
        "sim:a.cue?seed=99999999999999999999999", // overflow
        "sim:a.cue?notready=1x",                  // trailing junk
        "sim:a.cue?offset=5881",                  // wider than any drive's
        "sim:a.cue?offset=-5881",                 //
        "sim:a.cue?offset=--3",                   // junk
        "sim:a.cue?offset=-",                     // no number
    };
    for (const char* name : bad) {
        // A fresh SimOptions for each name, so a refused name can leave nothing behind for the
        // next.
        SimOptions o;
        std::string error;
        EXPECT_FALSE(ParseSimName(name, o, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

// The last brace field puts tracks 1 and 2 in session 1 and track 3 in session 2. The third field
// is the control value that PositionAt reports in adrControl's high nibble. The lead-out is at
// sector 60000.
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
    // Each descriptor is 11 bytes: A0, A1 and A2 for each of the two sessions make six, and the
    // three tracks make nine; the 2 counts the bytes ahead of the descriptors.
    EXPECT_EQ(full.dataLength, 2 + 9 * 11); // A0, A1, A2 and the tracks of each session
    CDDA_TOC toc;
    // TocFromFullToc rebuilds a plain TOC from the descriptors, so FillFullToc is checked through
    // the reader's own analysis.
    ASSERT_TRUE(vx::TocFromFullToc(full, toc));
    EXPECT_EQ(toc.firstTrack, 1u);
    EXPECT_EQ(toc.lastTrack, 3u);
    // Through the full TOC, track 2 is expected to be 20000 sectors long: it ends 11400 sectors
    // before track 3's start at 51400, at sector 40000, not where track 3 begins.
    EXPECT_EQ(toc.entries[2].lengthSectors, 51400u - 11400u - 20000u); // to session 1's end
    EXPECT_EQ(toc.entries[3].flags, CDDA_TRACK_FLAG_DATA);
    // Entry 0 holds the lead-out, so each track sits at its own number as index.
    EXPECT_EQ(toc.entries[0].startLba, 60000u);
}

TEST(DiscLayout, PlainTocAndPositions) {
    CDDA_TOC toc;
    twoSessions().FillToc(toc);
    // Without session data, the length is the next start minus this one: 51400 - 20000.
    EXPECT_EQ(toc.entries[2].lengthSectors, 31400u); // the plain TOC runs to the next track
    // Track 2 starts at sector 20000; with 150 added, 20150 frames at 75 per second make 268
    // seconds and 50 frames, that is 4 minutes 28 seconds.
    EXPECT_EQ(toc.entries[2].startSecond, 28u);      // 20150 frames = 04:28:50
    CDDA_CURRENTPOS pos;
    // Sector 20100 falls inside track 2, which runs from 20000 to 51399.
    ASSERT_TRUE(twoSessions().PositionAt(20100, pos));
    EXPECT_EQ(pos.track, 2);
    EXPECT_EQ(pos.adrControl, 0x21); // control 2 in the high nibble, ADR 1
    // Absolute minus relative gives the track's start: 20100 - 100.
    EXPECT_EQ(pos.absoluteLba - pos.relativeLba, 20000u);
    EXPECT_FALSE(twoSessions().PositionAt(60000, pos)); // the lead-out has no audio position
}

TEST(MmcReplies, TocReply) {
    // Two tracks (audio at 0, data at 0x4650) and the lead-out at 0x9C40.
    const uint8_t reply[] = {0x00, 0x1A, 1,    2,    0,    0x10, 1,    0,    0x00, 0x00,
                             0x00, 0x00, 0,    0x14, 2,    0,    0x00, 0x00, 0x46, 0x50,
                             0,    0x10, 0xAA, 0,    0x00, 0x00, 0x9C, 0x40};
    DiscLayout layout;
    ASSERT_TRUE(DecodeTocReply(reply, sizeof reply, layout));
    ASSERT_EQ(layout.tracks.size(), 2u);
    EXPECT_EQ(layout.tracks[1].start, 0x4650u);
    EXPECT_EQ(layout.tracks[1].control, 0x4);
    EXPECT_EQ(layout.leadOut, 0x9C40u);
    // A length field claiming more than arrived, or a reply without lead-out, is not a TOC.
    EXPECT_FALSE(DecodeTocReply(reply, 20, layout));
    uint8_t claims[sizeof reply];
    std::memcpy(claims, reply, sizeof reply);
    // The length field now claims far more than the 28 bytes held.
    claims[1] = 0xFF;
    EXPECT_TRUE(DecodeTocReply(claims, sizeof claims, layout)); // bounded by what arrived
    // One byte cannot hold even the length field.
    EXPECT_FALSE(DecodeTocReply(reply, 1, layout));
}

TEST(MmcReplies, FullTocReplyIsCutToWholeDescriptors) {
    // Four header bytes, two 11-byte descriptors and 5 stray bytes; the length field counts all
    // but its own 2 bytes, which makes 29.
    uint8_t reply[4 + 2 * 11 + 5] = {0x00, 2 + 2 * 11 + 5, 1, 1};
    // Offset 3 within a descriptor is the byte that CDDA_FTD_POINT reads back below.
    reply[4 + 3] = 0xA0;
    reply[4 + 11 + 3] = 1;
    CDDA_FULLTOC toc;
    DecodeFullTocReply(reply, sizeof reply, toc);
    // The 5 bytes after the second descriptor are too few for a third, so dataLength drops them: 2
    // + 22.
    EXPECT_EQ(toc.dataLength, 2 + 2 * 11);
    EXPECT_EQ(toc.descriptors[1][CDDA_FTD_POINT], 1);
    // Three bytes fall short of the 4-byte header, which leaves no descriptors and a dataLength of
    // 0.
    DecodeFullTocReply(reply, 3, toc);
    EXPECT_EQ(toc.dataLength, 0);
}

TEST(MmcReplies, PositionAndSense) {
    const uint8_t reply[16] = {0, 0x15, 0,    12,   0x01, 0x14, 3,    1,
                               0, 0,    0x10, 0x00, 0,    0,    0x00, 0x20};
    CDDA_CURRENTPOS pos;
    ASSERT_TRUE(DecodePositionReply(reply, sizeof reply, pos));
    EXPECT_EQ(pos.adrControl, 0x41); // control 4 high, ADR 1 low
    EXPECT_EQ(pos.track, 3);
    EXPECT_EQ(pos.absoluteLba, 0x1000u);
    EXPECT_EQ(pos.absoluteLba - pos.relativeLba, 0x1000u - 0x20u);
    // One byte short of the 16 reply bytes, the reply is refused.
    EXPECT_FALSE(DecodePositionReply(reply, 15, pos));

    // In fixed-format sense data, the code at byte 12 and its qualifier at byte 13 choose the
    // result: 0x3A gives no disc, 0x04 with 0x01 gives reading TOC, and 0x04 with 0x02 gives plain
    // not ready.
    uint8_t sense[18] = {0x70, 0, 0x02};
    sense[12] = 0x3A;
    EXPECT_EQ(UnitReadyFromSense(sense, sizeof sense), CDDA_ERR_NO_DISC);
    sense[12] = 0x04;
    sense[13] = 0x01;
    EXPECT_EQ(UnitReadyFromSense(sense, sizeof sense), CDDA_ERR_READING_TOC);
    sense[13] = 0x02;
    EXPECT_EQ(UnitReadyFromSense(sense, sizeof sense), CDDA_ERR_NOT_READY);
    // Sense data too short to reach byte 12, or none at all, falls back to not ready.
    EXPECT_EQ(UnitReadyFromSense(sense, 8), CDDA_ERR_NOT_READY);
    EXPECT_EQ(UnitReadyFromSense(nullptr, 0), CDDA_ERR_NOT_READY);
}


// The capabilities page after a mode header with block descriptors of descriptorBytes.
std::vector<uint8_t> capabilitiesReply(uint16_t maxKbs, uint16_t descriptorBytes = 0,
                                       uint8_t pageCode = 0x2A, uint8_t pageLength = 0x14) {
    // The size is an 8-byte header, the block descriptors, a 2-byte page header and the page body.
    // With the defaults and maxKbs 7056 that is 30 bytes, so bytes 0-1 hold 28.
    std::vector<uint8_t> r(8 + descriptorBytes + 2 + pageLength, 0);
    // Bytes 0-1 hold the big-endian count of the bytes after them.
    r[0] = uint8_t((r.size() - 2) >> 8);
    r[1] = uint8_t(r.size() - 2);
    // Bytes 6-7 give the descriptor bytes that the decoder must skip to reach the page.
    r[6] = uint8_t(descriptorBytes >> 8);
    r[7] = uint8_t(descriptorBytes);
    uint8_t* page = r.data() + 8 + descriptorBytes;
    page[0] = pageCode;
    page[1] = pageLength;
    // The speed sits at page bytes 8-9. A page shorter than that has no room there: with
    // pageLength 4 the page is only 6 bytes.
    if (pageLength >= 8) {
        page[8] = uint8_t(maxKbs >> 8);
        page[9] = uint8_t(maxKbs);
    }
    return r;
}

// An 8-byte header and one 16-byte descriptor per speed, each speed big-endian in descriptor bytes
// 12-15. Two speeds make 40 bytes, with 36 in bytes 0-3.
std::vector<uint8_t> performanceReply(std::vector<uint32_t> endSpeeds, bool write = false) {
    std::vector<uint8_t> r(8 + 16 * endSpeeds.size(), 0);
    const uint32_t length = uint32_t(r.size() - 4);
    r[0] = uint8_t(length >> 24);
    r[1] = uint8_t(length >> 16);
    r[2] = uint8_t(length >> 8);
    r[3] = uint8_t(length);
    // 0x02 in byte 4 marks the reply as one about writing, which yields no read speed below.
    r[4] = write ? 0x02 : 0;
    for (size_t i = 0; i < endSpeeds.size(); ++i) {
        uint8_t* d = r.data() + 8 + 16 * i;
        d[12] = uint8_t(endSpeeds[i] >> 24);
        d[13] = uint8_t(endSpeeds[i] >> 16);
        d[14] = uint8_t(endSpeeds[i] >> 8);
        d[15] = uint8_t(endSpeeds[i]);
    }
    return r;
}

TEST(MmcReplies, TheDrivesFastestRead) {
    struct Case {
        const char* name;
        std::vector<uint8_t> reply;
        size_t received;
        uint32_t kbs;
    };
    auto page = capabilitiesReply(7056);
    auto described = capabilitiesReply(8467, 8);
    auto otherPage = capabilitiesReply(7056, 0, 0x01);
    auto shortPage = capabilitiesReply(7056, 0, 0x2A, 4);
    // 0xFFF0 descriptor bytes point far past the 20 bytes handed over, so the page lies outside
    // the reply.
    auto farDescriptors = capabilitiesReply(7056, 0xFFF0);
    const Case cases[] = {{"page", page, page.size(), 7056},
                          {"after block descriptors", described, described.size(), 8467},
                          {"another page", otherPage, otherPage.size(), 0},
                          {"a page too short", shortPage, shortPage.size(), 0},
                          {"truncated", page, 12, 0},
                          {"descriptors past the end", farDescriptors, 20, 0},
                          {"nothing", page, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCapabilitiesMaxRead(c.reply.data(), c.received), c.kbs) << c.name;

    EXPECT_EQ(DecodePerformanceMaxRead(performanceReply({4234, 7056}).data(), 40), 7056u);
    EXPECT_EQ(DecodePerformanceMaxRead(performanceReply({7056}, true).data(), 24), 0u) << "write";
    // 30 bytes hold the header, one whole 16-byte descriptor (24 bytes in all) and 6 stray bytes,
    // so only 4234 is seen.
    EXPECT_EQ(DecodePerformanceMaxRead(performanceReply({4234, 7056}).data(), 30), 4234u)
        << "only whole descriptors count";
    EXPECT_EQ(DecodePerformanceMaxRead(performanceReply({0xFFFFFFFF}).data(), 24), 0u)
        << "beyond any drive";
}

// Choices are multiples of 176 at or below the drive's rate, headed by Max=65535, and 0 offers
// them all. For 7400, 7400 / 176 rounds down to 42, so 42x=7392 joins the list. For 7056 it gives
// 40, already present, so nothing is added. For 1411 it gives 8x, and for 100 only 1x=176 is left.
TEST(MmcReplies, SpeedsOfferedAreTheDrives) {
    const auto labels = [](uint32_t kbs) {
        std::vector<std::string> out;
        for (const ReadSpeed& s : ReadSpeedChoices(kbs))
            out.push_back(s.label + "=" + std::to_string(s.kbs));
        return out;
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(labels(0), (L{"Max=65535", "48x=8448", "40x=7040", "32x=5632", "24x=4224", "16x=2816",
                            "12x=2112", "8x=1408", "4x=704", "1x=176"}));
    EXPECT_EQ(labels(7056), (L{"Max=65535", "40x=7040", "32x=5632", "24x=4224", "16x=2816",
                               "12x=2112", "8x=1408", "4x=704", "1x=176"}));
    EXPECT_EQ(labels(7400), (L{"Max=65535", "42x=7392", "40x=7040", "32x=5632", "24x=4224",
                               "16x=2816", "12x=2112", "8x=1408", "4x=704", "1x=176"}));
    EXPECT_EQ(labels(1411), (L{"Max=65535", "8x=1408", "4x=704", "1x=176"}));
    EXPECT_EQ(labels(100), (L{"Max=65535", "1x=176"}));
}

} // namespace
