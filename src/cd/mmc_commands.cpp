/*
 * Builds each MMC command descriptor block. make sets the opcode and the block length and leaves
 * every other byte zero. withLength adds a 16-bit data length at bytes 7–8 of a 10-byte block.
 * CommandTimeoutMs gives the time-out a caller allows for each opcode.
 */
#include "cd/mmc_commands.h"

#include "platform/big_endian.h"

namespace vx {

namespace {

Cdb make(uint8_t opcode, uint8_t length) {
    Cdb c;
    c.bytes[0] = opcode;
    c.length = length;
    return c;
}

// The length is big-endian at bytes 7 and 8: kTocLength 804 is stored as 0x03, 0x24.
Cdb withLength(uint8_t opcode, uint16_t dataLength) {
    Cdb c = make(opcode, 10);
    PutBe16(&c.bytes[7], dataLength);
    return c;
}

} // namespace

Cdb CdbTestUnitReady() {
    return make(mmc::kTestUnitReady, 6);
}

Cdb CdbInquiry() {
    Cdb c = make(mmc::kInquiry, 6);
    c.bytes[4] = uint8_t(kInquiryLength);
    return c;
}

Cdb CdbEject() {
    Cdb c = make(mmc::kStartStopUnit, 6);
    c.bytes[1] = 0x01; // immediate
    c.bytes[4] = 0x02; // load/eject, start = 0
    return c;
}

Cdb CdbModeSelect6(size_t pageLength) {
    Cdb c = make(mmc::kModeSelect6, 6);
    c.bytes[1] = 0x10; // page format
    // The parameter length is a 4-byte header plus an 8-byte block descriptor plus the page, the
    // layout ModeSelect builds. The uint8_t cast needs a page of at most 243 bytes.
    c.bytes[4] = uint8_t(pageLength + 12);
    return c;
}

Cdb CdbReadCapacity() {
    return make(mmc::kReadCapacity, 10);
}

Cdb CdbWrite10(int32_t lba, uint16_t blocks) {
    Cdb c = make(mmc::kWrite10, 10);
    // A negative LBA goes out as two's complement: -150 becomes FF FF FF 6A.
    PutBe32(&c.bytes[2], uint32_t(lba));
    PutBe16(&c.bytes[7], blocks);
    return c;
}

Cdb CdbSynchronizeCache() {
    return make(mmc::kSynchronizeCache, 10);
}

Cdb CdbReadToc() {
    return withLength(mmc::kReadToc, uint16_t(kTocLength));
}

Cdb CdbReadFullToc() {
    Cdb c = withLength(mmc::kReadToc, uint16_t(kFullTocLength));
    // Format 2 in byte 2 asks for the full TOC.
    c.bytes[2] = 0x02;
    return c;
}

Cdb CdbReadDiscInformation() {
    return withLength(mmc::kReadDiscInformation, uint16_t(kDiscInfoLength));
}

Cdb CdbReadTrackInformation() {
    Cdb c = withLength(mmc::kReadTrackInformation, uint16_t(kTrackInfoLength));
    c.bytes[1] = 0x01;          // the address is a track number
    PutBe32(&c.bytes[2], 0xFF); // the invisible track
    return c;
}

Cdb CdbSendOpcInformation() {
    Cdb c = make(mmc::kSendOpcInformation, 10);
    c.bytes[1] = 0x01; // perform OPC
    return c;
}

Cdb CdbModeSelect10(size_t pageLength) {
    // The 8 extra bytes are the MODE SELECT(10) parameter header.
    Cdb c = withLength(mmc::kModeSelect10, uint16_t(pageLength + 8));
    c.bytes[1] = 0x10;
    return c;
}

Cdb CdbModeSense10(uint8_t page) {
    Cdb c = withLength(mmc::kModeSense10, uint16_t(kModeSenseLength));
    c.bytes[2] = page & 0x3F; // current values
    return c;
}

Cdb CdbReadBufferCapacity() {
    return withLength(mmc::kReadBufferCapacity, uint16_t(kBufferCapacityLength));
}

Cdb CdbSendCueSheet(size_t entryCount) {
    // Byte 6, the high byte of the 24-bit length, stays 0: a cue sheet is at most 2400 bytes.
    return withLength(mmc::kSendCueSheet, uint16_t(entryCount * 8));
}

Cdb CdbBlank(bool minimal) {
    Cdb c = make(mmc::kBlank, 12);
    c.bytes[1] = minimal ? 0x01 : 0x00; // not immediate: the command returns when done
    return c;
}

Cdb CdbSetCdSpeed(uint16_t writeKBps) {
    Cdb c = make(mmc::kSetCdSpeed, 12);
    // A read speed of 0xFFFF asks for the drive's maximum.
    PutBe16(&c.bytes[2], 0xFFFF);
    PutBe16(&c.bytes[4], writeKBps);
    return c;
}

// Unlisted opcodes get 30 s; BLANK gets 90 minutes, which is 5,400,000 ms.
unsigned CommandTimeoutMs(uint8_t opcode) {
    constexpr unsigned kSecond = 1000;
    switch (opcode) {
    case mmc::kWrite10:
    case mmc::kSendOpcInformation:
    case mmc::kSendCueSheet:
        return 60 * kSecond;
    case mmc::kSynchronizeCache:
        return 10 * 60 * kSecond;
    case mmc::kBlank:
        return 90 * 60 * kSecond;
    default:
        return 30 * kSecond;
    }
}

} // namespace vx
