// CMMCDevice over a scripted transport: what it sends, and what it makes of crafted replies.

#include <gtest/gtest.h>

#include "cd/device_table.h"
#include "cd/mmc_device.h"
#include "scripted_transport.h"

namespace {

using namespace vx;
using test::ModeSenseReply;
using test::ScriptedTransport;

// drive points at the transport that device owns, so it is only valid while device is alive; tests
// use it to script replies and read back the commands that were sent.
struct Fixture {
    ScriptedTransport* drive;
    std::unique_ptr<CMMCDevice> device;
};

// The raw pointer is taken before the transport is moved into CMMCDevice, because afterwards the
// unique_ptr is empty and the device holds the only owner.
Fixture makeDevice() {
    auto transport = std::make_unique<ScriptedTransport>();
    ScriptedTransport* raw = transport.get();
    return {raw, std::make_unique<CMMCDevice>(std::move(transport))};
}

// Builds a 22-byte capabilities page: byte 1 is the length of the bytes after the 2-byte header
// (0x14 = 20, so 2 + 20 = 22). Exactly one byte is then set to value. byte must be below 22, and
// passing 0 or 1 would overwrite the header.
std::vector<uint8_t> capabilities(size_t byte, uint8_t value) {
    std::vector<uint8_t> page(22, 0);
    page[0] = 0x2A;
    page[1] = 0x14;
    page[byte] = value;
    return page;
}

// Each case sets a single bit in an otherwise zero page, then checks that only the matching flag
// turns true.
TEST(CMMCDevice, CapabilityFlagsEachReadTheirOwnBit) {
    using Flag = bool (CDevice::*)();
    // flag is a pointer to a CDevice member function. byte and bit give where the case expects
    // that flag in the page; for example bit 7 of byte 4 is sent as 0x80.
    struct Case {
        const char* name;
        Flag flag;
        size_t byte;
        int bit;
    };
    const Case cases[] = {
        {"CanReadCDR", &CDevice::CanReadCDR, 2, 0},
        {"CanReadCDRW", &CDevice::CanReadCDRW, 2, 1},
        {"CanReadMethod2", &CDevice::CanReadMethod2, 2, 2},
        {"CanReadDVDROM", &CDevice::CanReadDVDROM, 2, 3},
        {"CanReadDVDR", &CDevice::CanReadDVDR, 2, 4},
        {"CanReadDVDRAM", &CDevice::CanReadDVDRAM, 2, 5},
        {"CanWriteCDR", &CDevice::CanWriteCDR, 3, 0},
        {"CanWriteCDRW", &CDevice::CanWriteCDRW, 3, 1},
        {"CanTestWrite", &CDevice::CanTestWrite, 3, 2},
        {"CanWriteDVDR", &CDevice::CanWriteDVDR, 3, 4},
        {"CanWriteDVDRAM", &CDevice::CanWriteDVDRAM, 3, 5},
        {"CanPlayAudio", &CDevice::CanPlayAudio, 4, 0},
        {"HasComposite", &CDevice::HasComposite, 4, 1},
        {"HasDigitalPort1", &CDevice::HasDigitalPort1, 4, 2},
        {"HasDigitalPort2", &CDevice::HasDigitalPort2, 4, 3},
        {"CanReadMode2Form1", &CDevice::CanReadMode2Form1, 4, 4},
        {"CanReadMode2Form2", &CDevice::CanReadMode2Form2, 4, 5},
        {"CanReadMultiSession", &CDevice::CanReadMultiSession, 4, 6},
        {"HasBurnProof", &CDevice::HasBurnProof, 4, 7},
        {"CanReadCDDA", &CDevice::CanReadCDDA, 5, 0},
        {"IsCDDAStreamAccurate", &CDevice::IsCDDAStreamAccurate, 5, 1},
        {"CanReadRW", &CDevice::CanReadRW, 5, 2},
        {"CanReadRWCorrected", &CDevice::CanReadRWCorrected, 5, 3},
        {"HasC2Pointers", &CDevice::HasC2Pointers, 5, 4},
        {"CanReadISRC", &CDevice::CanReadISRC, 5, 5},
        {"CanReadUPC", &CDevice::CanReadUPC, 5, 6},
        {"CanReadBarCode", &CDevice::CanReadBarCode, 5, 7},
        {"CanLock", &CDevice::CanLock, 6, 0},
        {"IsLocked", &CDevice::IsLocked, 6, 1},
        {"HasPreventJumper", &CDevice::HasPreventJumper, 6, 2},
        {"CanEject", &CDevice::CanEject, 6, 3},
        {"HasSeparateVolume", &CDevice::HasSeparateVolume, 7, 0},
        {"HasSeparateChannelMute", &CDevice::HasSeparateChannelMute, 7, 1},
        {"SupportsDiscPresent", &CDevice::SupportsDiscPresent, 7, 2},
        {"HasSoftwareSlotSelection", &CDevice::HasSoftwareSlotSelection, 7, 3},
        {"CanChangeSides", &CDevice::CanChangeSides, 7, 4},
        {"CanReadRWInLeadIn", &CDevice::CanReadRWInLeadIn, 7, 5},
    };
    // Each case gets a fresh device, so flags decoded from an earlier reply cannot carry over into
    // the next case.
    for (const Case& c : cases) {
        auto [drive, device] = makeDevice();
        // 0x5A is MODE SENSE(10). ModeSenseReply wraps the page in the reply the device parses.
        drive->Reply(0x5A, ModeSenseReply(capabilities(c.byte, uint8_t(1 << c.bit))));
        ASSERT_TRUE(device->ReadCapabilities()) << c.name;
        EXPECT_TRUE(((*device).*c.flag)()) << c.name;
        // Every flag is counted against every single-bit page. A total of exactly 1 shows that no
        // two flags read the same bit and that no flag reads a bit left unset.
        int set = 0;
        for (const Case& other : cases)
            set += ((*device).*other.flag)();
        EXPECT_EQ(set, 1) << c.name << " shares its bit";
        // Every case leaves the loading mechanism at 0, including those that set bits 0–3 of byte
        // 6. So the mechanism field sits above those bits.
        EXPECT_EQ(device->GetLoadingMechanism(), 0) << c.name;
    }

    auto [drive, device] = makeDevice();
    // 0x01 << 5 = 0x20 in byte 6 is expected to decode as mechanism 1 (see below). This places the
    // field's lowest bit at bit 5.
    std::vector<uint8_t> page = capabilities(6, 0x01 << 5); // tray
    // Speeds and sizes are two big-endian bytes: 0x1B90 = 7056.
    page[8] = 0x1B;                                         // 7056 kB/s read
    page[9] = 0x90;
    // 0x0100 = 256.
    page[10] = 0x01; // 256 volume levels
    page[11] = 0x00;
    // 0x0800 = 2048.
    page[12] = 0x08; // 2048 KB buffer
    page[13] = 0x00;
    // 0x0B06 = 2822.
    page[18] = 0x0B; // 2822 kB/s write
    page[19] = 0x06;
    drive->Reply(0x5A, ModeSenseReply(page));
    ASSERT_TRUE(device->ReadCapabilities());
    EXPECT_EQ(device->GetLoadingMechanism(), 1);
    EXPECT_EQ(device->GetMaxReadSpeed(), 7056);
    EXPECT_EQ(device->GetVolumeLevels(), 256);
    EXPECT_EQ(device->GetBufferSize(), 2048);
    EXPECT_EQ(device->GetMaxWriteSpeed(), 2822);
}

// Byte 3 bit 0 is set, but byte 0 names page 0x05. The reply must be refused, and CanWriteCDR must
// stay false rather than be read from the wrong page.
TEST(CMMCDevice, CapabilitiesOfAnotherPageAreNotTaken) {
    auto [drive, device] = makeDevice();
    std::vector<uint8_t> page = capabilities(3, 0x01);
    page[0] = 0x05;
    drive->Reply(0x5A, ModeSenseReply(page));
    EXPECT_FALSE(device->ReadCapabilities());
    EXPECT_FALSE(device->CanWriteCDR());
}

TEST(CMMCDevice, DiscInformationFields) {
    auto [drive, device] = makeDevice();
    std::vector<uint8_t> info(34, 0);
    // The length field counts the bytes after itself: 32 + 2 = 34, the size of the buffer.
    info[1] = 32;
    // 0x15 is expected to decode as disc status 1 (bits 0–1), last session state 1 (bits 2–3) and
    // erasable (bit 4).
    info[2] = 0x10 | (1 << 2) | 1; // erasable, incomplete session, appendable
    info[3] = 1;
    info[4] = 2;
    info[5] = 3;
    info[6] = 7;
    // 0xE0 sets bits 7, 6 and 5. The test expects these as disc ID valid, bar code valid and
    // unrestricted use.
    info[7] = 0xE0;
    info[8] = 0x20;
    // The disc ID is read big-endian from bytes 12–15 as 0x12345678.
    info[12] = 0x12, info[13] = 0x34, info[14] = 0x56, info[15] = 0x78;
    // The lead-in and lead-out starts are packed as three raw bytes, e.g. (97 << 16) | (26 << 8) |
    // 66, not converted into a block address.
    info[17] = 97, info[18] = 26, info[19] = 66;
    info[21] = 74, info[22] = 0, info[23] = 0;
    // Bytes 24–31 become 0xB8…0xBF (0xA0 + 24 = 0xB8). GetBarCode must read them big-endian into
    // 64 bits.
    for (size_t i = 24; i < 32; ++i)
        info[i] = uint8_t(0xA0 + i);
    drive->Reply(0x51, info);
    ASSERT_TRUE(device->ReadDiscInfo());
    EXPECT_EQ(device->GetDiscStatus(), 1);
    EXPECT_EQ(device->GetLastSessionState(), 1);
    EXPECT_TRUE(device->IsErasable());
    EXPECT_EQ(device->GetFirstTrack(), 1);
    EXPECT_EQ(device->GetSessionCount(), 2);
    EXPECT_EQ(device->GetFirstTrackInLastSession(), 3);
    EXPECT_EQ(device->GetLastTrackInLastSession(), 7);
    EXPECT_TRUE(device->IsUnrestrictedUse());
    EXPECT_TRUE(device->IsBarCodeValid());
    EXPECT_TRUE(device->IsDiscIdValid());
    EXPECT_EQ(device->GetDiscType(), 0x20);
    EXPECT_EQ(device->GetDiscId(), 0x12345678u);
    EXPECT_EQ(device->GetLastLeadInStart(), (97u << 16) | (26u << 8) | 66u);
    EXPECT_EQ(device->GetLastLeadOutStart(), 74u << 16);
    EXPECT_EQ(device->GetBarCode(), 0xB8B9BABBBCBDBEBFull);

    // A failed read decodes as zeros, not as the last disc.
    drive->Sense(0x51, {0x02, 0x3A, 0x00});
    // After the refused read, the decoded fields go back to zero. The sense key and ASC from the
    // scripted reply stay readable.
    EXPECT_FALSE(device->ReadDiscInfo());
    EXPECT_EQ(device->GetDiscStatus(), 0);
    EXPECT_EQ(device->GetLastLeadInStart(), 0u);
    EXPECT_EQ(device->GetSenseKey(), 0x02);
    EXPECT_EQ(device->GetASC(), 0x3A);
}

TEST(CMMCDevice, TrackInfoOfABlankDiscStartsAtThePregap) {
    auto [drive, device] = makeDevice();
    std::vector<uint8_t> info(36, 0);
    // Free blocks are big-endian in bytes 16–19: 0x00051432 = 327680 + 5170 = 332850.
    info[16] = 0x00, info[17] = 0x05, info[18] = 0x14, info[19] = 0x32; // 332850
    drive->Reply(0x52, info);
    // Both outputs are preset to other values, so the test can see that a success overwrites them.
    int32_t next = 1;
    uint32_t free = 1;
    ASSERT_TRUE(device->ReadTrackInfo(next, free));
    // With the next-writable-address bytes all zero, the device reports -150.
    EXPECT_EQ(next, -150);
    EXPECT_EQ(free, 332850u);
    // READ TRACK INFORMATION with address type 1 and track number 0xFF in bytes 2–5. The
    // allocation length 36 in byte 8 matches the reply size.
    EXPECT_EQ(drive->sent.back().cdb,
              (std::vector<uint8_t>{0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 36, 0}));

    drive->Sense(0x52, {0x05, 0x24, 0x00});
    next = 1;
    free = 2;
    // A refused command leaves both outputs exactly as the caller passed them.
    EXPECT_FALSE(device->ReadTrackInfo(next, free));
    EXPECT_EQ(next, 1);
    EXPECT_EQ(free, 2u);
}

TEST(CMMCDevice, TocAccessorsStayInsideTheReply) {
    auto [drive, device] = makeDevice();
    // The header length 0x0324 = 804 claims about 100 eight-byte descriptors, but only 2 follow.
    // The accessors must stop at the bytes received.
    std::vector<uint8_t> toc = {0x03, 0x24, 2, 3}; // claims 100 descriptors, sends 2
    toc.insert(toc.end(), {0, 0x10, 2, 0, 0, 0, 0, 0});
    // In the control/ADR byte, 0x14 is split into ADR 1 (high nibble) and control 4 (low nibble).
    // The start 0x1234 is read big-endian from the last four bytes.
    toc.insert(toc.end(), {0, 0x14, 3, 0, 0, 0, 0x12, 0x34});
    drive->Reply(0x43, toc);
    ASSERT_TRUE(device->ReadToc());
    EXPECT_EQ(device->GetTocFirstTrack(), 2);
    EXPECT_EQ(device->GetTocLastTrack(), 3);
    EXPECT_EQ(device->GetTrackStart(2), 0);
    EXPECT_EQ(device->GetTrackControl(3), 4);
    EXPECT_EQ(device->GetTrackAdr(3), 1);
    EXPECT_EQ(device->GetTrackStart(3), 0x1234);
    // Tracks outside the first..last range, or past the descriptors sent, return 0 instead of
    // reading beyond the reply.
    EXPECT_EQ(device->GetTrackStart(4), 0) << "not in the reply";
    EXPECT_EQ(device->GetTrackStart(1), 0);
    EXPECT_EQ(device->GetTrackStart(-1000), 0);
}

TEST(CMMCDevice, FullTocAccessorsAndRelease) {
    auto [drive, device] = makeDevice();
    // The header claims 0xFFFF bytes. The descriptor count must come from the 11-byte descriptors
    // actually present, which is 2.
    std::vector<uint8_t> full = {0xFF, 0xFF, 1, 1}; // a lying length
    full.insert(full.end(), {1, 0x10, 0, 0xA2, 0, 0, 0, 0, 4, 5, 6});
    full.insert(full.end(), {1, 0x14, 0, 0x01, 7, 8, 9, 0, 0, 2, 0});
    drive->Reply(0x43, full);
    ASSERT_TRUE(device->ReadFullToc());
    // The READ TOC command must carry format 2, the full TOC, in CDB byte 2.
    EXPECT_EQ(drive->sent.back().cdb[2], 0x02);
    EXPECT_EQ(device->GetFirstSession(), 1);
    EXPECT_EQ(device->GetFullTocCount(), 2);
    EXPECT_EQ(device->GetFullTocPoint(0), 0xA2);
    EXPECT_EQ(device->GetFullTocPMin(0), 4);
    EXPECT_EQ(device->GetFullTocPSec(0), 5);
    EXPECT_EQ(device->GetFullTocPFrame(0), 6);
    EXPECT_EQ(device->GetFullTocSession(1), 1);
    EXPECT_EQ(device->GetFullTocControl(1), 4);
    EXPECT_EQ(device->GetFullTocAdr(1), 1);
    EXPECT_EQ(device->GetFullTocMin(1), 7);
    EXPECT_EQ(device->GetFullTocSec(1), 8);
    EXPECT_EQ(device->GetFullTocFrame(1), 9);
    EXPECT_EQ(device->GetFullTocPSec(1), 2);
    // Index 2 is past the two descriptors and reads as 0.
    EXPECT_EQ(device->GetFullTocPoint(2), 0);
    // After release, the count is 0 and index 0 reads as 0 rather than stale data.
    device->FreeFullToc();
    EXPECT_EQ(device->GetFullTocCount(), 0);
    EXPECT_EQ(device->GetFullTocPoint(0), 0);
}

TEST(CMMCDevice, ModeSenseRefusesABlockDescriptorLengthPastTheReply) {
    auto [drive, device] = makeDevice();
    std::vector<uint8_t> reply = ModeSenseReply(capabilities(3, 0x01));
    // Bytes 6–7 of the 10-byte mode header are the block descriptor length. 200 points past the
    // end of the reply, so both ModeSense and ReadCapabilities must fail.
    reply[6] = 0x00;
    reply[7] = 200; // block descriptors longer than the reply
    drive->Reply(0x5A, reply);
    uint8_t page[22];
    EXPECT_FALSE(device->ModeSense(0x2A, page, sizeof page));
    EXPECT_FALSE(device->ReadCapabilities());
}

TEST(CMMCDevice, WriteParametersAreSentOncePerModeAndBuiltByteByByte) {
    auto [drive, device] = makeDevice();
    drive->Reply(0x5A, ModeSenseReply(capabilities(4, 0x80))); // BURN-Proof
    ASSERT_TRUE(device->ReadCapabilities());
    // The page is all 0xFF, so every bit the device does not set itself shows up as kept. Byte 0
    // 0xC5 has PS (bit 7) and bit 6 set with page code 5.
    std::vector<uint8_t> page05(52, 0xFF);
    page05[0] = 0xC5;
    drive->Reply(0x5A, ModeSenseReply(page05));
    CueSheetBlock cue;
    device->SetCueSheet(true, cue);

    ASSERT_TRUE(device->SetWriteParameters(0));
    // The second call with the same mode must not send MODE SELECT again.
    ASSERT_TRUE(device->SetWriteParameters(0));
    EXPECT_EQ(drive->Count(0x55), 1) << "the second call sends nothing";
    const std::vector<uint8_t>& sent = drive->sent.back().data;
    // The parameter list is an 8-byte zeroed header followed by the 52-byte page.
    ASSERT_EQ(sent.size(), 8u + 52);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 8), std::vector<uint8_t>(8, 0));
    const uint8_t* p = &sent[8];
    EXPECT_EQ(p[0], 0x45) << "PS cleared, bit 6 kept";
    // 0x32 = 50, the page length after its own 2-byte header.
    EXPECT_EQ(p[1], 0x32);
    EXPECT_EQ(p[2], 0xF2) << "SAO, test write, BUFE; bits 5 and 7 kept";
    // The top two bits of 0xFF are cleared, leaving 0x3F.
    EXPECT_EQ(p[3], 0x3F) << "multi-session off";
    // The low nibble is cleared, so data block type 0 is sent.
    EXPECT_EQ(p[4], 0xF0) << "raw 2352-byte blocks";
    EXPECT_EQ(p[7], 0xC0);
    EXPECT_EQ(p[8], 0x00);
    EXPECT_EQ(p[14], 0x00);
    EXPECT_EQ(p[15], 0x00);
    // MODE SELECT(10) with PF set (0x10). The parameter list length 60 = 8 + 52 goes in byte 8.
    EXPECT_EQ(drive->sent.back().cdb, (std::vector<uint8_t>{0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0}));
}

TEST(CMMCDevice, ModeSelectFallsBackToTheSixByteCommand) {
    auto [drive, device] = makeDevice();
    // Sense 05/20 refuses the 10-byte command, so the device must retry with MODE SELECT(6),
    // opcode 0x15.
    drive->Sense(0x55, {0x05, 0x20, 0x00});
    const uint8_t page[4] = {0x05, 0x02, 0x02, 0x00};
    ASSERT_TRUE(device->ModeSelect(page, sizeof page));
    const auto& six = drive->sent.back();
    EXPECT_EQ(six.cdb, (std::vector<uint8_t>{0x15, 0x10, 0, 0, 16, 0}));
    // 16 bytes = a 4-byte header + an 8-byte block descriptor + the 4-byte page. The header gives
    // a block descriptor length of 8, and the descriptor's block length is 0x000930 = 2352.
    EXPECT_EQ(six.data, (std::vector<uint8_t>{0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30, 0x05, 0x02,
                                              0x02, 0x00}));
    std::vector<uint8_t> big(257, 0);
    const size_t before = drive->sent.size();
    // A 257-byte page fails without sending any command; the count of sent commands is unchanged.
    EXPECT_FALSE(device->ModeSelect(big.data(), big.size()));
    EXPECT_EQ(drive->sent.size(), before);
}

TEST(CMMCDevice, SendCueSheetAlwaysSetsParametersThenSheetThenOpc) {
    auto [drive, device] = makeDevice();
    CueSheetBlock cue;
    cue.count = 3;
    cue.entries[0] = {0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0};
    cue.entries[1] = {0x01, 0x01, 0x01, 0x00, 0, 0, 2, 0};
    cue.entries[2] = {0x01, 0xAA, 0x01, 0x01, 0, 0, 9, 0};
    device->SetCueSheet(false, cue);
    ASSERT_TRUE(device->SendCueSheet());
    ASSERT_TRUE(device->SendCueSheet());
    // Each SendCueSheet runs MODE SENSE, MODE SELECT, SEND CUE SHEET (0x5D) and SEND OPC (0x54) in
    // that order.
    EXPECT_EQ(drive->Count(0x55), 2) << "each cue sheet sets the write parameters again";
    std::vector<uint8_t> order;
    for (const auto& s : drive->sent)
        order.push_back(s.cdb[0]);
    EXPECT_EQ(order, (std::vector<uint8_t>{0x5A, 0x55, 0x5D, 0x54, 0x5A, 0x55, 0x5D, 0x54}));
    const auto& sheet = drive->sent[2];
    // 3 entries × 8 bytes = 24, the transfer length in byte 8. The entries are sent as given, back
    // to back.
    EXPECT_EQ(sheet.cdb, (std::vector<uint8_t>{0x5D, 0, 0, 0, 0, 0, 0, 0, 24, 0}));
    EXPECT_EQ(sheet.data, (std::vector<uint8_t>{1, 0, 0, 1, 0, 0,    0, 0, 1, 1, 1, 0,
                                                0, 0, 2, 0, 1, 0xAA, 1, 1, 0, 0, 9, 0}));

    // A refused sheet fails; SEND OPC's own refusal does not.
    drive->Sense(0x54, {0x05, 0x20, 0x00});
    EXPECT_TRUE(device->SendCueSheet());
    drive->Sense(0x5D, {0x05, 0x26, 0x00});
    EXPECT_FALSE(device->SendCueSheet());
    // 301 entries are refused.
    cue.count = 301;
    device->SetCueSheet(false, cue);
    EXPECT_FALSE(device->SendCueSheet());
}

TEST(CMMCDevice, WritesAreRetriedWhileTheDriveIsNotReady) {
    auto [drive, device] = makeDevice();
    // Two not-ready replies (key 02, ASC 04) are each retried. The third, queued empty reply
    // succeeds, giving 3 WRITE(10) commands.
    drive->Sense(0x2A, {0x02, 0x04, 0x08});
    drive->Sense(0x2A, {0x02, 0x04, 0x01});
    drive->Queue(0x2A, {});
    std::vector<uint8_t> audio(2 * 2352, 0x11);
    ASSERT_TRUE(device->WriteAudio(-150, 2, audio.data()));
    EXPECT_EQ(drive->Count(0x2A), 3);
    // LBA -150 is sent as 32-bit two's complement 0xFFFFFF6A, with a transfer length of 2 blocks.
    EXPECT_EQ(drive->sent.back().cdb,
              (std::vector<uint8_t>{0x2A, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 2, 0}));
    EXPECT_EQ(drive->sent.back().data, audio);

    auto [drive2, device2] = makeDevice();
    // Sense key 03 fails at once; the sense key and ASC stay readable afterwards.
    drive2->Sense(0x2A, {0x03, 0x0C, 0x00});
    std::vector<uint8_t> sub(96, 0x3F);
    EXPECT_FALSE(device2->WriteSubcode(-11634, 1, sub.data()));
    EXPECT_EQ(drive2->Count(0x2A), 1) << "a write error is not retried";
    EXPECT_EQ(device2->GetSenseKey(), 0x03);
    EXPECT_EQ(device2->GetASC(), 0x0C);
    // 28 audio blocks would pass 64 KiB.
    std::vector<uint8_t> big(28 * 2352);
    EXPECT_FALSE(device2->WriteAudio(0, 28, big.data()));
    EXPECT_EQ(drive2->Count(0x2A), 1);
}

TEST(CMMCDevice, SynchronizeCacheReportsWhetherTheSessionClosed) {
    {
        auto [drive, device] = makeDevice();
        // TEST UNIT READY is polled until it stops reporting 02/04/08.
        drive->Sense(0x00, {0x02, 0x04, 0x08});
        drive->Sense(0x00, {0x02, 0x04, 0x08});
        drive->Queue(0x00, {});
        EXPECT_TRUE(device->SynchronizeCache());
        EXPECT_EQ(drive->Count(0x00), 3) << "polled while the long write lasted";
    }
    {
        auto [drive, device] = makeDevice();
        // A medium error on SYNCHRONIZE CACHE (0x35) makes the call fail.
        drive->Sense(0x35, {0x03, 0x0C, 0x00});
        EXPECT_FALSE(device->SynchronizeCache());
    }
    {
        auto [drive, device] = makeDevice();
        // A not-ready reply to the cache flush is followed by polling with TEST UNIT READY, and
        // success once the drive is ready.
        drive->Sense(0x35, {0x02, 0x04, 0x08});
        drive->Sense(0x00, {0x02, 0x04, 0x08});
        drive->Queue(0x00, {});
        EXPECT_TRUE(device->SynchronizeCache()) << "busy closing, then ready";
    }
    {
        auto [drive, device] = makeDevice();
        drive->Sense(0x35, {0x02, 0x04, 0x08});
        // A poll that reports ASC 3A ends the wait as a failure.
        drive->Sense(0x00, {0x02, 0x3A, 0x00});
        EXPECT_FALSE(device->SynchronizeCache());
    }
}

TEST(CMMCDevice, DetectWriteSpeedsWithADriveThatAlwaysSays1411) {
    auto [drive, device] = makeDevice();
    std::vector<uint8_t> page = capabilities(3, 0x01);
    // Maximum write speed in bytes 18–19 is 0x0B06 = 2822, and the current speed in bytes 20–21 is
    // 0x0583 = 1411.
    page[18] = 0x0B, page[19] = 0x06; // max 2822
    page[20] = 0x05, page[21] = 0x83; // now 1411
    drive->Reply(0x5A, ModeSenseReply(page));
    // Whatever speed is requested, the page still says 1411, so only one distinct speed is found.
    EXPECT_EQ(device->DetectWriteSpeeds(), 1);
    // Index 0 returns 1 and index 8 returns 1411. Index 7 and the out-of-range index 300 return 0.
    EXPECT_EQ(device->GetWriteSpeed(0), 1);
    EXPECT_EQ(device->GetWriteSpeed(8), 1411);
    EXPECT_EQ(device->GetWriteSpeed(7), 0);
    EXPECT_EQ(device->GetWriteSpeed(300), 0);
    EXPECT_GT(drive->Count(0xBB), 1);
    const auto& first = std::find_if(drive->sent.begin(), drive->sent.end(),
                                     [](const auto& s) { return s.cdb[0] == 0xBB; });
    // The first SET CD SPEED (0xBB) sends read speed 0xFFFF and write speed 88 in bytes 4–5.
    EXPECT_EQ(first->cdb, (std::vector<uint8_t>{0xBB, 0, 0xFF, 0xFF, 0, 88, 0, 0, 0, 0, 0, 0}));
}

TEST(CMMCDevice, DetectWriteSpeedsWithoutAMaximumProbesNothing) {
    auto [drive, device] = makeDevice();
    // With bytes 18–19 zero, no maximum is known, so no SET CD SPEED is sent and the result is 0.
    drive->Reply(0x5A, ModeSenseReply(capabilities(3, 0x01)));
    EXPECT_EQ(device->DetectWriteSpeeds(), 0);
    EXPECT_EQ(drive->Count(0xBB), 0);
}

TEST(CMMCDevice, ReadBufferCapacityPresetsOnFailure) {
    auto [drive, device] = makeDevice();
    drive->Sense(0x5C, {0x05, 0x20, 0x00});
    uint32_t buffer = 0, blank = 0;
    EXPECT_FALSE(device->ReadBufferCapacity(buffer, blank));
    // On failure both outputs are set to 1, not left at the caller's zeros.
    EXPECT_EQ(buffer, 1u);
    EXPECT_EQ(blank, 1u);
    // Big-endian buffer length in bytes 4–7 (0x00200000) and blank length in bytes 8–11
    // (0x00100000).
    drive->Reply(0x5C, {0, 10, 0, 0, 0, 0x20, 0, 0, 0, 0x10, 0, 0});
    EXPECT_TRUE(device->ReadBufferCapacity(buffer, blank));
    EXPECT_EQ(buffer, 0x200000u);
    EXPECT_EQ(blank, 0x100000u);
}

TEST(CDevice, TheBaseFailsEveryOperation) {
    CDevice base(std::make_unique<ScriptedTransport>());
    EXPECT_STREQ(base.GetTypeName(), "Base");
    // Outputs are preset to 5 to show that the base class leaves them untouched.
    int32_t next = 5;
    uint32_t free = 5, lastLba = 5;
    EXPECT_FALSE(base.TestUnitReady());
    EXPECT_FALSE(base.ReadTrackInfo(next, free));
    EXPECT_FALSE(base.ReadCapacity(lastLba));
    EXPECT_FALSE(base.SendCueSheet());
    EXPECT_FALSE(base.SynchronizeCache());
    EXPECT_FALSE(base.CanWriteCDR());
    EXPECT_EQ(base.GetMaxWriteSpeed(), 0);
    EXPECT_EQ(base.DetectWriteSpeeds(), 0);
    EXPECT_EQ(next, 5);
    CMMCDevice mmc(std::make_unique<ScriptedTransport>());
    EXPECT_STREQ(mmc.GetTypeName(), "MMC");
}

TEST(DeviceTable, HoldsAtMost32) {
    DeviceTable table;
    // Add returns true for the first 32 devices and false for the 33rd.
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(table.Add(std::make_unique<CDevice>(std::make_unique<ScriptedTransport>())),
                  i < 32);
    EXPECT_EQ(table.Count(), 32);
    // Get returns nullptr for index 32 (one past the last) and for a negative index. Operator[]
    // with 31 returns the last stored device.
    EXPECT_EQ(table.Get(32), nullptr);
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_NE(table[31], nullptr);
}

} // namespace
