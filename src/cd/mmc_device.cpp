/*
 * Implements CMMCDevice by building blocks from mmc_commands, sending them through the base
 * device's ExecCommand calls and decoding the replies with the mmc_replies helpers. The read calls
 * fill the cached buffers that the header's accessors decode. Writing runs SetCueSheet, then
 * SendCueSheet (write parameters page, cue sheet, OPC), then WriteAudio or WriteSubcode, then
 * SynchronizeCache. Writes retry while the drive is not ready, and settleMs_ sets the pauses in
 * this sequence.
 */
#include "cd/mmc_device.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "cd/mmc_replies.h"
#include "platform/big_endian.h"

namespace vx {

namespace {

using namespace std::chrono_literals;

// How long a WRITE is sent again while the drive says it is not ready, and how often.
constexpr auto kNotReadyRetryLimit = 120s;
constexpr auto kNotReadyRetryPause = 10ms;
// How long to poll while the drive finishes writing after SYNCHRONIZE CACHE.
constexpr auto kLongWriteLimit = std::chrono::milliseconds(10 * 60 * 1000);
constexpr auto kLongWritePoll = 50ms;

void sleepMs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

CMMCDevice::CMMCDevice(std::unique_ptr<ScsiTransport> transport, std::string blockDevice)
    : CDevice(std::move(transport), std::move(blockDevice)) {
    settleMs_ = IsVirtual() ? 0 : 1000;
}

CMMCDevice::CMMCDevice(CDevice&& base) : CDevice(std::move(base)) {
    settleMs_ = IsVirtual() ? 0 : 1000;
}

CMMCDevice::~CMMCDevice() = default;

bool CMMCDevice::command(const Cdb& cdb) {
    // Only GOOD status counts as success; after a failure the sense data stays available to
    // GetSenseKey and the other sense getters.
    return ExecCommand(cdb.bytes.data(), cdb.length) == kScsiGood;
}

bool CMMCDevice::commandIn(const Cdb& cdb, uint8_t* destination, size_t length) {
    return ExecCommandIn(cdb.bytes.data(), cdb.length, destination, length) == kScsiGood;
}

bool CMMCDevice::ModeSense(uint8_t page, uint8_t* destination, size_t length) {
    std::array<uint8_t, kModeSenseLength> reply{};
    if (!commandIn(CdbModeSense10(page), reply.data(), reply.size())) {
        // The caller's buffer is zeroed so that a failed read leaves no stale page behind.
        std::memset(destination, 0, length);
        return false;
    }
    // LastTransferred limits parsing to the bytes the drive actually returned.
    return ExtractModePage(reply.data(), LastTransferred(), destination, length);
}

bool CMMCDevice::ModeSelect(const uint8_t* page, size_t length) {
    if (length > 256)
        return false;
    std::array<uint8_t, 8 + 256> ten{};
    std::memcpy(ten.data() + 8, page, length);
    const Cdb select10 = CdbModeSelect10(length);
    if (ExecCommandOut(select10.bytes.data(), select10.length, ten.data(), length + 8) == kScsiGood)
        return true;
    // MODE SELECT(6) carries at most 255 bytes.
    if (length + 12 > 255)
        return false;
    std::array<uint8_t, 12 + 256> six{};
    // Header byte 3 announces one 8-byte block descriptor at bytes 4–11, ahead of the page at byte
    // 12.
    six[3] = 0x08;
    PutBe24(&six[9], 2352); // block length of the block descriptor
    std::memcpy(six.data() + 12, page, length);
    const Cdb select6 = CdbModeSelect6(length);
    return ExecCommandOut(select6.bytes.data(), select6.length, six.data(), length + 12) ==
           kScsiGood;
}

bool CMMCDevice::ReadCapabilities() {
    std::array<uint8_t, 22> page{};
    // The low six bits of byte 0 must name page 2Ah. Only then is capabilities_ replaced, so a
    // failed read keeps the old page.
    if (!ModeSense(0x2A, page.data(), page.size()) || (page[0] & 0x3F) != 0x2A)
        return false;
    capabilities_ = page;
    return true;
}

bool CMMCDevice::TestUnitReady() {
    return command(CdbTestUnitReady());
}

bool CMMCDevice::Eject() {
    return command(CdbEject());
}

bool CMMCDevice::ReadCapacity(uint32_t& lastLba) {
    std::array<uint8_t, kReadCapacityLength> reply{};
    if (!commandIn(CdbReadCapacity(), reply.data(), reply.size()) || LastTransferred() < 4)
        return false;
    lastLba = GetBe32(reply.data());
    return true;
}

bool CMMCDevice::ReadTrackInfo(int32_t& nextWritable, uint32_t& freeBlocks) {
    std::array<uint8_t, kTrackInfoLength> reply{};
    if (!commandIn(CdbReadTrackInformation(), reply.data(), reply.size()))
        return false;
    return DecodeTrackInformation(reply.data(), LastTransferred(), nextWritable, freeBlocks);
}

bool CMMCDevice::SetCueSheet(bool testWrite, const CueSheetBlock& cueSheet) {
    // The cue sheet is only stored here; nothing reaches the drive until SendCueSheet, and
    // testWrite_ takes effect in SetWriteParameters.
    cueSheet_ = cueSheet;
    testWrite_ = testWrite;
    return true;
}

bool CMMCDevice::SendCueSheet() {
    cueSheetSent_ = true;
    // Clearing the cached mode forces the write parameters page to be sent again, so the latest
    // testWrite_ applies.
    writeParametersMode_ = -1;
    if (!SetWriteParameters(0))
        return false;
    const int32_t count = cueSheet_.count;
    if (count <= 0 || count > kMaxCueSheetEntries)
        return false;
    std::array<uint8_t, kMaxCueSheetEntries * 8> entries{};
    for (int32_t i = 0; i < count; ++i) {
        const CueSheetEntry& e = cueSheet_.entries[size_t(i)];
        // Each entry takes eight bytes in cue sheet order: CTL/ADR, TNO, index, data form, SCMS,
        // then the MSF address.
        const uint8_t bytes[8] = {e.ctlAdr, e.tno, e.index, e.dataForm,
                                  e.scms,   e.min, e.sec,   e.frame};
        std::memcpy(&entries[size_t(i) * 8], bytes, 8);
    }
    const Cdb cdb = CdbSendCueSheet(size_t(count));
    if (ExecCommandOut(cdb.bytes.data(), cdb.length, entries.data(), size_t(count) * 8) !=
        kScsiGood)
        return false;
    // The settle pauses come before and after OPC, and success is reported whatever OPC returns.
    sleepMs(settleMs_);
    command(CdbSendOpcInformation()); // drives without OPC refuse it; that is fine
    sleepMs(settleMs_);
    return true;
}

bool CMMCDevice::write(int32_t lba, int blocks, const uint8_t* data, size_t blockBytes) {
    // The whole transfer, blocks times the block size, must fit within kScsiMaxTransfer.
    if (blocks <= 0 || size_t(blocks) * blockBytes > kScsiMaxTransfer || data == nullptr)
        return false;
    const Cdb cdb = CdbWrite10(lba, uint16_t(blocks));
    const auto deadline = std::chrono::steady_clock::now() + kNotReadyRetryLimit;
    for (;;) {
        const int r =
            ExecCommandOut(cdb.bytes.data(), cdb.length, data, size_t(blocks) * blockBytes);
        if (r == kScsiGood)
            return true;
        // Not ready (any qualifier): the drive's buffer is full or it is still starting.
        const bool notReady = r == kScsiCheckCondition && GetSenseKey() == 0x02 && GetASC() == 0x04;
        // Any other error, a cancel or the 120 s limit ends the loop; with 10 ms pauses that
        // allows up to about 12,000 tries.
        if (!notReady || CancelRequested() || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kNotReadyRetryPause);
    }
}

bool CMMCDevice::WriteAudio(int32_t lba, int blocks, const uint8_t* data) {
    return write(lba, blocks, data, kAudioBlockBytes);
}

bool CMMCDevice::WriteSubcode(int32_t lba, int blocks, const uint8_t* data) {
    return write(lba, blocks, data, kSubcodeBlockBytes);
}

bool CMMCDevice::SynchronizeCache() {
    const Cdb cdb = CdbSynchronizeCache();
    const int r = ExecCommand(cdb.bytes.data(), cdb.length);
    // Taken now, because the TestUnitReady calls below replace the sense data.
    const bool busy = r == kScsiCheckCondition && GetSenseKey() == 0x02 && GetASC() == 0x04;
    // Waits three settle pauses, 3 s on a drive, before polling.
    if (r != kScsiGood)
        sleepMs(settleMs_ * 3);
    // The drive may still be writing the lead-in and lead-out: wait while it says so.
    const auto deadline = std::chrono::steady_clock::now() + kLongWriteLimit;
    bool ready = false;
    for (;;) {
        ready = TestUnitReady();
        // ASCQ 08 is the long-write-in-progress qualifier; any other state, ready or not, ends the
        // poll.
        const bool longWrite =
            !ready && GetSenseKey() == 0x02 && GetASC() == 0x04 && GetASCQ() == 0x08;
        if (!longWrite)
            break;
        // After 10 minutes of 50 ms polls the call fails.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kLongWritePoll);
    }
    // Succeeds when the command was GOOD, or when it was refused as busy and the drive later
    // reported ready. Any other refusal fails even after the poll ends.
    return r == kScsiGood || (busy && ready);
}

bool CMMCDevice::ReadBufferCapacity(uint32_t& bufferLength, uint32_t& blankLength) {
    // Both outputs are set to 1 before the read, so a failed read leaves 1 rather than 0.
    bufferLength = blankLength = 1;
    std::array<uint8_t, kBufferCapacityLength> reply{};
    if (!commandIn(CdbReadBufferCapacity(), reply.data(), reply.size()))
        return false;
    return DecodeBufferCapacity(reply.data(), LastTransferred(), bufferLength, blankLength);
}

bool CMMCDevice::BlankDisc() {
    return command(CdbBlank(false));
}

bool CMMCDevice::BlankMinimal() {
    return command(CdbBlank(true));
}

bool CMMCDevice::SetWriteSpeed(int kBps) {
    if (kBps < 0 || kBps > 0xFFFF)
        return false;
    return command(CdbSetCdSpeed(uint16_t(kBps)));
}

bool CMMCDevice::ReadDiscInfo() {
    // Zeroed first so the accessors read 0 after a failed or short reply.
    discInfo_.fill(0);
    return commandIn(CdbReadDiscInformation(), discInfo_.data(), discInfo_.size());
}

bool CMMCDevice::ReadToc() {
    toc_.fill(0);
    tocCount_ = 0;
    if (!commandIn(CdbReadToc(), toc_.data(), toc_.size()))
        return false;
    tocCount_ = TocDescriptorCount(toc_.data(), LastTransferred());
    return true;
}

bool CMMCDevice::ReadFullToc() {
    // The 55,004-byte buffer is allocated on first use and kept until FreeFullToc.
    if (!fullToc_)
        fullToc_ = std::make_unique<std::array<uint8_t, 55004>>();
    fullToc_->fill(0);
    fullTocCount_ = 0;
    if (!commandIn(CdbReadFullToc(), fullToc_->data(), fullToc_->size()))
        return false;
    fullTocCount_ = FullTocDescriptorCount(fullToc_->data(), LastTransferred());
    return true;
}

void CMMCDevice::FreeFullToc() {
    fullToc_.reset();
    fullTocCount_ = 0;
}

bool CMMCDevice::SetWriteParameters(int mode) {
    // A repeated mode skips MODE SENSE and MODE SELECT entirely.
    if (mode == writeParametersMode_)
        return true;
    std::array<uint8_t, 52> page{};
    if (!ModeSense(0x05, page.data(), page.size()))
        page.fill(0);
    page[0] = uint8_t(0x05 | (page[0] & 0x40));
    // A page length of 0x32 is 50 bytes; adding the two header bytes gives the 52-byte array.
    page[1] = 0x32;
    // In byte 2, write type 2 goes in the low nibble and bit 4 marks a test write. Bit 6 is set
    // when the drive has burn-proof, otherwise kept as read, and bits 7 and 5 are kept.
    page[2] = uint8_t((page[2] & 0xA0) | 0x02 | (testWrite_ ? 0x10 : 0) |
                      (HasBurnProof() ? 0x40 : (page[2] & 0x40)));
    // Clears the low bits of bytes 3, 4 and 7 and all of bytes 8, 14 and 15, keeping the other
    // bits the drive reported.
    page[3] &= 0x3F;
    page[4] &= 0xF0;
    page[7] &= 0xC0;
    page[8] = 0x00;
    page[14] = page[15] = 0;
    if (!ModeSelect(page.data(), page.size()))
        return false;
    // The mode is stored only after MODE SELECT succeeded, so a failure is retried on the next
    // call.
    writeParametersMode_ = mode;
    return true;
}

int CMMCDevice::DetectWriteSpeeds() {
    std::array<uint8_t, 22> page{};
    if (ModeSense(0x2A, page.data(), page.size()))
        capabilities_ = page;
    return BuildWriteSpeedTable(
        uint16_t(GetMaxWriteSpeed()),
        [this](uint16_t request) -> uint16_t {
            if (!SetWriteSpeed(request))
                return 0;
            std::array<uint8_t, 22> now{};
            if (!ModeSense(0x2A, now.data(), now.size()))
                return request;
            return GetBe16(&now[20]);
        },
        writeSpeeds_);
}

} // namespace vx
