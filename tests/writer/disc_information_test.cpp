/*
 * Checks how raw drive replies become the rows of the disc and drive information views. The inputs
 * are a disc-information reply with capacity and track-information results, a full TOC, and the
 * capabilities mode page. The helpers build those replies by hand, so each expected row can be
 * traced to the bytes set here. The tests also cover the erase checks on the status byte and
 * replies that are missing or cut short.
 */
#include <gtest/gtest.h>

#include "writer/disc_information.h"

namespace vx {
namespace {

// Returns the value of the first row with the given name. A missing row records a failure and
// yields an empty string, so the test goes on to report the other rows.
QString valueOf(const InfoRows& rows, const char* name) {
    for (const auto& [k, v] : rows)
        if (k == name)
            return v;
    ADD_FAILURE() << "no row " << name;
    return {};
}

// Builds a 43-byte disc-information reply in which only the status byte varies. Bytes 17 to 19 and
// 21 to 23 hold the minutes, seconds and frames the tests expect as "97/26/66" and "79/59/74".
std::vector<uint8_t> DiscInfo(uint8_t statusByte) {
    std::vector<uint8_t> d(43, 0);
    d[2] = statusByte;
    d[3] = 1;
    d[4] = 1;
    d[5] = 1;
    d[6] = 1;
    d[7] = 0x20;
    d[17] = 97;
    d[18] = 26;
    d[19] = 66;
    d[21] = 79;
    d[22] = 59;
    d[23] = 74;
    return d;
}

TEST(DiscInformation, ABlankCdrShowsItsRowsWithItsCapacityAndAddressAsTheyAre) {
    DiscInfoReplies r;
    r.canWrite = true;
    r.discInfo = DiscInfo(0x00);
    r.lastLba = 359849;
    // The pair is the next writable address and the free block count, as the "Next Writable
    // Address" and "Free Space" rows below show.
    r.trackInfo = std::make_pair(-150, 359849u);
    const InfoRows rows = DiscInformationRows(r);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(valueOf(rows, "Disc Status"), "Empty disc");
    EXPECT_EQ(valueOf(rows, "State of last Session"), "Empty Session");
    EXPECT_EQ(valueOf(rows, "Erasable"), "No");
    EXPECT_EQ(valueOf(rows, "Disc Type"), "CD-DA or CD-ROM");
    EXPECT_EQ(valueOf(rows, "Unrestricted Use Disc"), "Yes");
    EXPECT_EQ(valueOf(rows, "Disc Identification"), "");
    EXPECT_EQ(valueOf(rows, "Last Session lead-in Start Time"), "97/26/66");
    EXPECT_EQ(valueOf(rows, "Last Possible Start Time for Start of lead-out"), "79/59/74");
    EXPECT_EQ(valueOf(rows, "Next Writable Address"), "-150"); // in the pregap
    // 359849 blocks are 79 * 4500 + 57 * 75 + 74, shown as 79/57/74.
    EXPECT_EQ(valueOf(rows, "Free Space"), "359849 (79/57/74)");
    // READ CAPACITY's last block is 359849: 359850 blocks.
    EXPECT_EQ(valueOf(rows, "CD Capacity"), "359850 (79/58/00)");
    r.trackInfo = std::make_pair(11400, 348449u);
    // A positive address is shown as five hex digits with an h, followed by the decimal in
    // brackets; 0x2C88 is 11400. The negative -150 above appears in decimal only.
    EXPECT_EQ(valueOf(DiscInformationRows(r), "Next Writable Address"), "02C88h (11400)");
    EXPECT_FALSE(DiscIsErasable(r));

    // Without the means to write, or without a reply, the rows stay empty.
    r.canWrite = false;
    EXPECT_EQ(valueOf(DiscInformationRows(r), "Disc Status"), "");
    r.canWrite = true;
    r.discInfo.reset();
    EXPECT_EQ(valueOf(DiscInformationRows(r), "Disc Status"), "");
}

TEST(DiscInformation, EraseChecks) {
    // 0x1E differs from 0x0E only in the 0x10 bit, and that bit alone turns the request to insert
    // a CD-RW into no refusal.
    EXPECT_EQ(EraseRefusal(DiscInfo(0x10)), "Disc is already empty.");      // blank CD-RW
    EXPECT_EQ(EraseRefusal(DiscInfo(0x0E)), "Please insert a CD-RW disc."); // closed CD-R
    EXPECT_EQ(EraseRefusal(DiscInfo(0x1E)), "");                            // closed CD-RW
    // An empty text means no objection, so a reply that could not be read lets the erase go ahead.
    EXPECT_EQ(EraseRefusal(std::nullopt), "");                              // unread: go on
    DiscInfoReplies r;
    r.canWrite = true;
    r.discInfo = DiscInfo(0x1E);
    EXPECT_TRUE(DiscIsErasable(r));
    EXPECT_EQ(valueOf(DiscInformationRows(r), "Disc Status"), "Complete");
    EXPECT_EQ(valueOf(DiscInformationRows(r), "State of last Session"), "Complete Session");
}

// Appends one 11-byte full-TOC descriptor: the session, 0x10 or'ed with the control nibble, the
// point, and in its last three bytes the point's minutes, seconds and frames.
void AddDescriptor(std::vector<uint8_t>& t, uint8_t session, uint8_t control, uint8_t point,
                   uint8_t m, uint8_t s, uint8_t f) {
    t.insert(t.end(), {session, uint8_t(0x10 | control), 0, point, 0, 0, 0, 0, m, s, f});
}

TEST(DiscInformation, FullTocRowsOfTwoSessionsMeasureToTheirOwnLeadOut) {
    // The first two bytes are a length filled in below, followed by the first and last session
    // numbers, 1 and 2.
    std::vector<uint8_t> t = {0, 0, 1, 2};
    AddDescriptor(t, 1, 0, 0xA0, 1, 0, 0);
    // The A0 and A2 descriptors give no rows of their own; only the three track points do.
    AddDescriptor(t, 1, 0, 0xA2, 10, 0, 0); // session 1 lead-out at 10:00.00
    AddDescriptor(t, 1, 0, 1, 0, 2, 0);
    AddDescriptor(t, 1, 0, 2, 4, 2, 10);
    // Control 4 marks track 3 as data, and its own session's lead-out at 30:00.00 bounds its
    // length.
    AddDescriptor(t, 2, 4, 0xA2, 30, 0, 0);
    AddDescriptor(t, 2, 4, 3, 12, 0, 0);
    // The length counts every byte after the two length bytes and is stored big-endian.
    const uint16_t length = uint16_t(t.size() - 2);
    t[0] = uint8_t(length >> 8);
    t[1] = uint8_t(length);
    const auto rows = FullTocTrackRows(t);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].track, "01");
    EXPECT_EQ(rows[0].address, "00:02.00");
    EXPECT_EQ(rows[0].length, "04:00.10");
    // Track 2 is the last track of session 1, so it ends at that session's lead-out at 10:00.00,
    // not at track 3: 10:00.00 minus 04:02.10 is 05:57.65.
    EXPECT_EQ(rows[1].length, "05:57.65");
    EXPECT_EQ(rows[2].session, "02");
    EXPECT_EQ(rows[2].mode, "data");
    EXPECT_EQ(rows[2].length, "18:00.00");

    // A reply whose stated length runs past what arrived is read only as far as it goes.
    std::vector<uint8_t> cut(t.begin(), t.begin() + 4 + 11 * 3 + 5);
    cut[0] = 0xFF;
    cut[1] = 0xFF;
    EXPECT_EQ(FullTocTrackRows(cut).size(), 1u);
}

TEST(DiscInformation, DriveRowsFromTheCapabilitiesPage) {
    std::vector<uint8_t> p(22, 0);
    p[2] = 0x03;        // reads CD-R and CD-RW
    p[3] = 0x05;        // writes CD-R, test write
    p[4] = 0x80;        // BURN-Proof
    p[6] = 0x20 | 0x08; // tray, eject
    // Two-byte fields are big-endian: 0x1B90 is 7056 and 0x0800 is 2048.
    p[8] = 0x1B;
    p[9] = 0x90; // 7056 kB/s
    p[12] = 0x08;
    p[13] = 0x00; // 2048 kB
    p[18] = 0x1B;
    p[19] = 0x90;
    const InfoRows rows = DriveInformationRows(p, "MMC");
    EXPECT_EQ(valueOf(rows, "Driver"), "MMC");
    EXPECT_EQ(valueOf(rows, "CD-RW Read"), "Yes");
    EXPECT_EQ(valueOf(rows, "CD-RW Write"), "No");
    EXPECT_EQ(valueOf(rows, "Test Write"), "Yes");
    EXPECT_EQ(valueOf(rows, "BURN-Proof"), "Yes");
    EXPECT_EQ(valueOf(rows, "Loading Mechanism Type"), "Tray");
    EXPECT_EQ(valueOf(rows, "Eject (Individual or Cartridge)"), "Yes");
    EXPECT_EQ(valueOf(rows, "Maximum Write Speed"), "7056 kBps");
    EXPECT_EQ(valueOf(rows, "Buffer Size"), "2048 kB");
    EXPECT_EQ(rows.size(), 43u);
    // A page too short for its fields gives a single row.
    EXPECT_EQ(DriveInformationRows({1, 2, 3}, "MMC").size(), 1u);
}

} // namespace
} // namespace vx
