// Command blocks against byte tables, reply decoders against crafted replies, and the
// write-speed table against drives that answer oddly.

#include <gtest/gtest.h>

#include <vector>

#include "cd/mmc_commands.h"
#include "cd/mmc_replies.h"
#include "cd/write_speed_table.h"

namespace {

using namespace vx;

// Each case lists the leading bytes of a command block. The rest of its 16 bytes must be zero, and
// length must equal the listed count, so blocks of 6, 10 and 12 bytes are all covered.
TEST(MmcCommands, BlocksMatchTheWireFormat) {
    struct Case {
        const char* name;
        Cdb cdb;
        std::vector<uint8_t> bytes; // the rest of the 16 are zero
    };
    // Multi-byte fields are big-endian: 0x01020304 and 0x0102 appear as 1,2,3,4 and 1,2. The
    // cue-sheet length is 8 bytes a line: 5 gives 40, and 300 gives 2400 = 0x0960. The speed 1411
    // is 0x0583, and 0xC5 keeps only its low six bits, 0x05.
    const Case cases[] = {
        {"TEST UNIT READY", CdbTestUnitReady(), {0x00, 0, 0, 0, 0, 0}},
        {"INQUIRY", CdbInquiry(), {0x12, 0, 0, 0, 0x60, 0}},
        {"START STOP UNIT", CdbEject(), {0x1B, 0x01, 0, 0, 0x02, 0}},
        {"MODE SELECT(6)", CdbModeSelect6(52), {0x15, 0x10, 0, 0, 64, 0}},
        {"READ CAPACITY", CdbReadCapacity(), {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"WRITE(10)", CdbWrite10(-150, 10), {0x2A, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0x00, 0x0A, 0}},
        {"WRITE(10) far", CdbWrite10(0x01020304, 0x0102), {0x2A, 0, 1, 2, 3, 4, 0, 1, 2, 0}},
        {"SYNCHRONIZE CACHE", CdbSynchronizeCache(), {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"READ TOC 0", CdbReadToc(), {0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0}},
        {"READ TOC 2", CdbReadFullToc(), {0x43, 0, 0x02, 0, 0, 0, 0, 0xD6, 0xDC, 0}},
        {"READ DISC INFORMATION", CdbReadDiscInformation(), {0x51, 0, 0, 0, 0, 0, 0, 0, 43, 0}},
        {"READ TRACK INFORMATION",
         CdbReadTrackInformation(),
         {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 36, 0}},
        {"SEND OPC INFORMATION", CdbSendOpcInformation(), {0x54, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"MODE SELECT(10)", CdbModeSelect10(52), {0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0}},
        {"MODE SENSE(10)", CdbModeSense10(0x2A), {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 136, 0}},
        {"MODE SENSE(10) masks", CdbModeSense10(0xC5), {0x5A, 0, 0x05, 0, 0, 0, 0, 0, 136, 0}},
        {"READ BUFFER CAPACITY", CdbReadBufferCapacity(), {0x5C, 0, 0, 0, 0, 0, 0, 0, 12, 0}},
        {"SEND CUE SHEET", CdbSendCueSheet(5), {0x5D, 0, 0, 0, 0, 0, 0, 0, 40, 0}},
        {"SEND CUE SHEET 300", CdbSendCueSheet(300), {0x5D, 0, 0, 0, 0, 0, 0, 0x09, 0x60, 0}},
        {"BLANK full", CdbBlank(false), {0xA1, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"BLANK minimal", CdbBlank(true), {0xA1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"SET CD SPEED", CdbSetCdSpeed(1411), {0xBB, 0, 0xFF, 0xFF, 0x05, 0x83, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 16> expected{};
        // expected starts out all zero, so copying the listed bytes leaves the tail zero.
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin());
        EXPECT_EQ(c.cdb.bytes, expected) << c.name;
        EXPECT_EQ(c.cdb.length, c.bytes.size()) << c.name;
    }
}

TEST(MmcCommands, EachCommandHasItsOwnTimeOut) {
    // In seconds these are 30 s, 60 s, 60 s, 10 minutes and 90 minutes.
    EXPECT_EQ(CommandTimeoutMs(mmc::kTestUnitReady), 30000u);
    EXPECT_EQ(CommandTimeoutMs(mmc::kWrite10), 60000u);
    EXPECT_EQ(CommandTimeoutMs(mmc::kSendOpcInformation), 60000u);
    EXPECT_EQ(CommandTimeoutMs(mmc::kSynchronizeCache), 600000u);
    EXPECT_EQ(CommandTimeoutMs(mmc::kBlank), 5400000u);
}

TEST(MmcReplies, InquiryStringsAreTrimmedAndPrintable) {
    // Byte 0 gives the device type 5. The vendor, product and revision fields start at bytes 8, 16
    // and 32.
    uint8_t reply[96] = {0x05};
    std::memcpy(reply + 8, "PLEXTOR DVDR   PX-716A  1.11", 28);
    // Byte 20 held one of three spaces in the product, and the expected product still has three,
    // so the bell comes back as a space rather than being dropped.
    reply[20] = 0x07; // a bell inside the product
    const InquiryText t = DecodeInquiry(reply, sizeof reply);
    EXPECT_EQ(t.deviceType, 5);
    EXPECT_EQ(t.vendor, "PLEXTOR");
    EXPECT_EQ(t.product, "DVDR   PX-716A");
    EXPECT_EQ(t.revision, "1.11");
    // description joins the trimmed vendor, product and revision with single spaces, and inner
    // spaces in the product are kept.
    EXPECT_EQ(t.description, "PLEXTOR DVDR   PX-716A 1.11");
    // A short reply fills only what arrived.
    const InquiryText s = DecodeInquiry(reply, 12);
    EXPECT_EQ(s.vendor, "PLEX");
    EXPECT_EQ(s.product, "");
    EXPECT_EQ(DecodeInquiry(reply, 0).deviceType, -1);
}

TEST(MmcReplies, ModePageIsFoundAfterBoundedBlockDescriptors) {
    // An 8-byte header, one 8-byte block descriptor and then a 22-byte page at offset 16.
    std::vector<uint8_t> reply(8 + 8 + 22, 0);
    reply[7] = 8; // one block descriptor
    reply[16] = 0x2A;
    reply[17] = 0x14;
    reply[16 + 21] = 0x77;
    uint8_t page[22];
    ASSERT_TRUE(ExtractModePage(reply.data(), reply.size(), page, sizeof page));
    EXPECT_EQ(page[0], 0x2A);
    EXPECT_EQ(page[21], 0x77);

    // The reply ends early: what is missing is zero, not whatever was in the buffer.
    ASSERT_TRUE(ExtractModePage(reply.data(), 16 + 4, page, sizeof page));
    EXPECT_EQ(page[1], 0x14);
    EXPECT_EQ(page[21], 0);

    // A descriptor length pointing past the reply reads nothing.
    reply[6] = 0xFF;
    EXPECT_FALSE(ExtractModePage(reply.data(), reply.size(), page, sizeof page));
    // Seven bytes stop before byte 7, so even the descriptor length is incomplete.
    EXPECT_FALSE(ExtractModePage(reply.data(), 7, page, sizeof page));
}

TEST(MmcReplies, TrackInformationTurnsAddressZeroIntoThePregap) {
    uint8_t reply[36] = {};
    reply[19] = 0x10; // 16 free blocks
    int32_t next = 7;
    uint32_t free = 0;
    // An address of zero in the reply comes back as -150, and replacing the 7 shows the output is
    // written.
    ASSERT_TRUE(DecodeTrackInformation(reply, sizeof reply, next, free));
    EXPECT_EQ(next, -150);
    EXPECT_EQ(free, 16u);
    // Byte 15 is the low byte of the next writable address, so 0x20 gives 32.
    reply[15] = 0x20;
    ASSERT_TRUE(DecodeTrackInformation(reply, sizeof reply, next, free));
    EXPECT_EQ(next, 0x20);
    next = 7;
    // A 19-byte reply ends before byte 19, so it is refused.
    EXPECT_FALSE(DecodeTrackInformation(reply, 19, next, free));
    EXPECT_EQ(next, 7) << "a short reply leaves the outputs alone";
}

TEST(MmcReplies, TocCountsAreBoundedByWhatArrived) {
    std::vector<uint8_t> toc(804, 0);
    toc[0] = 0xFF; // claims 8,190 descriptors
    toc[1] = 0xFF;
    // 28 bytes are a 4-byte header and three 8-byte descriptors, so the count is capped at 3.
    EXPECT_EQ(TocDescriptorCount(toc.data(), 4 + 3 * 8), 3u);
    // 804 = 4 + 100 × 8, so the buffer caps the count at 100.
    EXPECT_EQ(TocDescriptorCount(toc.data(), toc.size()), 100u);
    toc[0] = 0;
    // A length of 18 covers the 2 bytes after the length field and two 8-byte descriptors.
    toc[1] = 2 + 2 * 8;
    EXPECT_EQ(TocDescriptorCount(toc.data(), toc.size()), 2u);
    toc[1] = 1;
    // A length of 1 is shorter than the 2 bytes that follow it, so there are no descriptors.
    EXPECT_EQ(TocDescriptorCount(toc.data(), toc.size()), 0u);
    // 3 bytes are shorter than the 4-byte header.
    EXPECT_EQ(TocDescriptorCount(toc.data(), 3), 0u);

    std::vector<uint8_t> full(55004, 0);
    full[0] = 0xFF;
    full[1] = 0xFF;
    // 4 + 5 × 11 + 3 = 62 bytes hold five whole 11-byte descriptors, and the partial sixth is not
    // counted.
    EXPECT_EQ(FullTocDescriptorCount(full.data(), 4 + 5 * 11 + 3), 5u);
    // (55004 − 4) / 11 = 5000.
    EXPECT_EQ(FullTocDescriptorCount(full.data(), full.size()), (55004u - 4) / 11);
    full[0] = 0;
    // 46 = 2 + 4 × 11, so four descriptors.
    full[1] = 2 + 4 * 11;
    EXPECT_EQ(FullTocDescriptorCount(full.data(), full.size()), 4u);
}

TEST(WriteSpeedTable, ADriveThatAlwaysSays1411GivesOneEntryAt8X) {
    WriteSpeedTable table;
    int probes = 0;
    // With 1 X reported as 177, 1411 / 177 = 7.97 rounds to 8, so the one speed lands at index 8
    // and index 0 holds the count.
    const int count = BuildWriteSpeedTable(
        2822,
        [&](uint16_t) {
            ++probes;
            return uint16_t(1411);
        },
        table);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[8], 1411);
    for (size_t i = 1; i < table.size(); ++i) {
        if (i != 8) {
            EXPECT_EQ(table[i], 0) << i;
        }
    }
    // More than one probe shows the builder keeps asking at other speeds even when every answer is
    // the same.
    EXPECT_GT(probes, 1);
}

TEST(WriteSpeedTable, NoMaximumMeansNoProbing) {
    WriteSpeedTable table;
    table.fill(9);
    int probes = 0;
    // A zero maximum zeroes the count and index 8 of a table pre-filled with 9s, and the probe is
    // never called.
    EXPECT_EQ(BuildWriteSpeedTable(
                  0, [&](uint16_t) { return uint16_t(++probes); }, table),
              0);
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[8], 0);
}

TEST(WriteSpeedTable, SpeedsLandAtTheirRoundedFactorOnce) {
    // A drive offering 1, 4, 8, 16 and 24 X, choosing the fastest not above the request;
    // it reports 1 X as 177 and 24 X as 4234.
    const uint16_t offered[] = {177, 706, 1411, 2822, 4234};
    WriteSpeedTable table;
    // Divided by 177 and rounded, 706 / 177 = 3.99 gives 4, 2822 / 177 = 15.94 gives 16 and 4234 /
    // 177 = 23.92 gives 24.
    const int count = BuildWriteSpeedTable(
        4234,
        [&](uint16_t request) {
            uint16_t chosen = offered[0];
            for (const uint16_t s : offered)
                if (s <= request)
                    chosen = s;
            return chosen;
        },
        table);
    // Five distinct answers give five entries, each counted once however often it is returned.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(table[1], 177);
    EXPECT_EQ(table[4], 706);
    EXPECT_EQ(table[8], 1411);
    EXPECT_EQ(table[16], 2822);
    EXPECT_EQ(table[24], 4234);
    EXPECT_EQ(table[2], 0) << "1 X must not be counted as 2 X";

    // A refused speed (0) adds nothing.
    EXPECT_EQ(BuildWriteSpeedTable(
                  1411, [](uint16_t) { return uint16_t(0); }, table),
              0);
}

} // namespace
