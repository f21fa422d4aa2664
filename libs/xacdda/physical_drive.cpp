/*
 * Drives a real optical drive through libcdio, sending most commands as raw MMC command blocks
 * through run and handing the replies to the mmc_replies decoders. Open names the drive and builds
 * its speed list from the fastest read it reports. layout_ caches the decoded TOC: readLayout
 * replaces it, and ReadToc, ReadCapacity and PrepareCdda always reread it. CD-Text, disc-code and
 * audio reads reread it only when no tracks are cached, and a failed unit-ready poll, Eject and
 * Load clear it.
 */
#include "physical_drive.h"

#include "mmc_replies.h"

#include <cdio/mmc.h>

#include <cstring>
#include <vector>

namespace xacdda {

namespace {

// Reads at most max bytes and stops at a NUL, so a fixed-size field with no terminator stays in
// bounds; trailing blanks are dropped, so "DVD-RW  " becomes "DVD-RW".
std::string trimmed(const char* text, size_t max) {
    std::string s(text, strnlen(text, max));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

std::unique_ptr<PhysicalDrive> PhysicalDrive::Open(const std::string& device) {
    CdIo_t* cdio = cdio_open(device.c_str(), DRIVER_DEVICE);
    if (!cdio)
        return nullptr;
    std::unique_ptr<PhysicalDrive> drive(new PhysicalDrive(cdio));
    cdio_hwinfo_t hw{};
    std::string name = device;
    if (cdio_get_hwinfo(cdio, &hw)) {
        const std::string vendor = trimmed(hw.psz_vendor, sizeof hw.psz_vendor);
        const std::string model = trimmed(hw.psz_model, sizeof hw.psz_model);
        if (!model.empty())
            name = vendor.empty() ? model : vendor + " " + model;
    }
    drive->devicePath = device;
    drive->speeds_ = ReadSpeedChoices(drive->fastestRead());
    std::vector<std::string> labels;
    for (const ReadSpeed& s : drive->speeds_)
        labels.push_back(s.label);
    drive->SetIdentity(name, std::move(labels));
    return drive;
}

uint32_t PhysicalDrive::fastestRead() {
    // The read performance where the drive reports it, else its capabilities page.
    std::vector<uint8_t> reply(8 + 16 * 8, 0);
    // Asks for at most 8 descriptors in bytes 8-9, which fits the 136-byte reply: an 8-byte header
    // plus 8 descriptors of 16 bytes.
    const uint8_t performance[12] = {0xAC, 0x10, 0, 0, 0, 0, 0, 0, 0, 8, 0x00, 0};
    // The reply was zeroed, so bytes the drive leaves unfilled read as zero; a reply that decodes
    // to 0 falls through to the capabilities page.
    if (run(performance, sizeof performance, reply.data(), uint32_t(reply.size())) == CDDA_OK)
        if (const uint32_t kbs = DecodePerformanceMaxRead(reply.data(), reply.size()))
            return kbs;
    std::fill(reply.begin(), reply.end(), 0);
    // Byte 1 sets DBD to ask for no block descriptors and byte 2 names page 0x2A; the 136-byte
    // allocation length fits in byte 8 alone.
    const uint8_t capabilities[10] = {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, uint8_t(reply.size()), 0};
    if (run(capabilities, sizeof capabilities, reply.data(), uint32_t(reply.size())) == CDDA_OK)
        return DecodeCapabilitiesMaxRead(reply.data(), reply.size());
    return 0;
}

// Every libcdio result other than success becomes CDDA_ERR_FAILED, so callers see only CDDA_OK or
// that code; commands without data pass a one-byte dummy buffer with length 0.
int PhysicalDrive::run(const uint8_t* cdb, size_t cdbLength, uint8_t* reply, uint32_t replyBytes,
                       bool toDevice, unsigned timeoutMs) {
    mmc_cdb_t block{};
    std::memcpy(block.field, cdb, std::min<size_t>(cdbLength, MAX_CDB_LEN));
    const driver_return_code_t rc =
        mmc_run_cmd_len(cdio_.get(), timeoutMs, &block, unsigned(cdbLength),
                        toDevice ? SCSI_MMC_DATA_WRITE : SCSI_MMC_DATA_READ, replyBytes, reply);
    return rc == DRIVER_OP_SUCCESS ? CDDA_OK : CDDA_ERR_FAILED;
}

int PhysicalDrive::TestUnitReady() {
    const uint8_t cdb[6] = {0x00};
    uint8_t none = 0;
    if (run(cdb, sizeof cdb, &none, 0) == CDDA_OK)
        return CDDA_OK;
    // Fetched only after a failed command and freed after decoding; a sense length of 0 or less
    // makes UnitReadyFromSense answer not ready.
    cdio_mmc_request_sense_t* sense = nullptr;
    const int n = mmc_last_cmd_sense(cdio_.get(), &sense);
    const int result =
        UnitReadyFromSense(reinterpret_cast<const uint8_t*>(sense), n > 0 ? size_t(n) : 0);
    cdio_free(sense);
    layout_ = DiscLayout{}; // the disc may have changed
    return result;
}

int PhysicalDrive::readLayout() {
    // READ TOC format 0, addresses as LBA.
    std::vector<uint8_t> reply(4 + 8 * 100, 0);
    // Room for 100 eight-byte descriptors after the header, enough for 99 tracks and the lead-out;
    // byte 6 starts the list at track 1.
    const uint8_t cdb[10] = {
        0x43, 0, 0, 0, 0, 0, 1, uint8_t(reply.size() >> 8), uint8_t(reply.size() & 0xFF), 0};
    if (run(cdb, sizeof cdb, reply.data(), uint32_t(reply.size())) != CDDA_OK)
        return CDDA_ERR_FAILED;
    DiscLayout layout;
    if (!DecodeTocReply(reply.data(), reply.size(), layout))
        return CDDA_ERR_FAILED;
    // The cache is replaced only after a decode succeeds, so a failed read keeps the previous
    // layout.
    layout_ = layout;
    return CDDA_OK;
}

int PhysicalDrive::ReadToc(CDDA_TOC& toc) {
    if (int rc = readLayout())
        return rc;
    layout_.FillToc(toc);
    return CDDA_OK;
}

int PhysicalDrive::ReadFullToc(CDDA_FULLTOC& toc) {
    std::vector<uint8_t> reply(4 + CDDA_FULLTOC_MAX_DESCRIPTORS * CDDA_FULLTOC_DESCRIPTOR_BYTES);
    // The allocation length is a 16-bit field, hence the cap; byte 1 sets MSF, byte 2 asks for
    // format 2, byte 6 for session 1.
    const uint16_t alloc = uint16_t(std::min<size_t>(reply.size(), 0xFFFF));
    const uint8_t cdb[10] = {
        0x43, 0x02, 0x02, 0, 0, 0, 1, uint8_t(alloc >> 8), uint8_t(alloc & 0xFF), 0};
    if (run(cdb, sizeof cdb, reply.data(), alloc) != CDDA_OK)
        return CDDA_ERR_FAILED;
    // The decoder goes by the reply's own length field, clipped to alloc and whole descriptors.
    DecodeFullTocReply(reply.data(), alloc, toc);
    return CDDA_OK;
}

int PhysicalDrive::ReadCdText(CDDA_CDTEXT& text) {
    if (layout_.tracks.empty() && readLayout() != CDDA_OK)
        return CDDA_ERR_FAILED;
    return ReadCdioCdText(cdio_.get(), layout_, text) ? CDDA_OK : CDDA_ERR_FAILED;
}

int PhysicalDrive::ReadDiscCodes(CDDA_DISC_CODES& codes) {
    if (layout_.tracks.empty() && readLayout() != CDDA_OK)
        return CDDA_ERR_FAILED;
    ReadCdioDiscCodes(cdio_.get(), layout_, codes);
    return CDDA_OK;
}

int PhysicalDrive::ReadCapacity(uint32_t& leadOut) {
    if (int rc = readLayout())
        return rc;
    leadOut = layout_.leadOut;
    return CDDA_OK;
}

int PhysicalDrive::Seek(uint32_t lba) {
    // SEEK(10) with the LBA big-endian in bytes 2-5: LBA 0x00012345 goes out as 00 01 23 45.
    const uint8_t cdb[10] = {
        0x2B, 0, uint8_t(lba >> 24), uint8_t(lba >> 16), uint8_t(lba >> 8), uint8_t(lba), 0, 0,
        0,    0};
    uint8_t none = 0;
    return run(cdb, sizeof cdb, &none, 0);
}

int PhysicalDrive::ReadCurrentPos(CDDA_CURRENTPOS& pos) {
    // READ SUB-CHANNEL, Q data, current position, addresses as LBA.
    uint8_t reply[16] = {};
    const uint8_t cdb[10] = {0x42, 0, 0x40, 0x01, 0, 0, 0, 0, sizeof reply, 0};
    if (run(cdb, sizeof cdb, reply, sizeof reply) != CDDA_OK)
        return CDDA_ERR_FAILED;
    return DecodePositionReply(reply, sizeof reply, pos) ? CDDA_OK : CDDA_ERR_FAILED;
}

int PhysicalDrive::Start(bool spinUp) {
    // Byte 4 bit 0 is the start bit; Eject and Load send 0x02 and 0x03 there.
    const uint8_t cdb[6] = {0x1B, 0, 0, 0, uint8_t(spinUp ? 0x01 : 0x00), 0};
    uint8_t none = 0;
    return run(cdb, sizeof cdb, &none, 0);
}

int PhysicalDrive::SetSpeed(int index) {
    if (index < 0 || size_t(index) >= speeds_.size())
        return CDDA_ERR_BAD_ARGUMENT;
    const uint16_t kbs = speeds_[size_t(index)].kbs;
    // Read speed in bytes 2-3, 0xFFFF for the write speed in bytes 4-5, the rest zero; "40x" sends
    // 40 × 176 = 7040, that is 0x1B80. speedIndex changes only if the drive accepts.
    const uint8_t cdb[12] = {0xBB, 0, uint8_t(kbs >> 8), uint8_t(kbs & 0xFF), 0xFF, 0xFF};
    uint8_t none = 0;
    const int rc = run(cdb, sizeof cdb, &none, 0);
    if (rc == CDDA_OK)
        speedIndex = index;
    return rc;
}

int PhysicalDrive::PrepareCdda() {
    return readLayout();
}

int PhysicalDrive::ReadCdda(uint32_t start, uint32_t count, uint8_t* buffer) {
    if (layout_.tracks.empty() && readLayout() != CDDA_OK)
        return CDDA_ERR_FAILED;
    return ReadAudioChecked(cdio_.get(), layout_, start, count, buffer);
}

int PhysicalDrive::Eject() {
    const uint8_t cdb[6] = {0x1B, 0, 0, 0, 0x02, 0};
    uint8_t none = 0;
    layout_ = DiscLayout{};
    return run(cdb, sizeof cdb, &none, 0);
}

int PhysicalDrive::Load() {
    const uint8_t cdb[6] = {0x1B, 0, 0, 0, 0x03, 0};
    uint8_t none = 0;
    layout_ = DiscLayout{};
    return run(cdb, sizeof cdb, &none, 0);
}

int PhysicalDrive::Lock(bool locked) {
    const uint8_t cdb[6] = {0x1E, 0, 0, 0, uint8_t(locked ? 1 : 0), 0};
    uint8_t none = 0;
    return run(cdb, sizeof cdb, &none, 0);
}

} // namespace xacdda
