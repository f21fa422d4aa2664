#pragma once
// The command blocks the recorder layer sends, built byte by byte, and how long each may
// take. Every block starts as 16 zero bytes; lengths and addresses are big-endian.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/mmc_opcodes.h"

namespace vx {

struct Cdb {
    std::array<uint8_t, 16> bytes{};
    uint8_t length = 0;
};

// Data lengths of the commands that read.
inline constexpr size_t kInquiryLength = 96;
inline constexpr size_t kReadCapacityLength = 8;
inline constexpr size_t kTocLength = 804;
inline constexpr size_t kFullTocLength = 55004;
inline constexpr size_t kDiscInfoLength = 43;
inline constexpr size_t kTrackInfoLength = 36;
inline constexpr size_t kModeSenseLength = 136;
inline constexpr size_t kBufferCapacityLength = 12;
inline constexpr size_t kAudioBlockBytes = 2352;
inline constexpr size_t kSubcodeBlockBytes = 96;

Cdb CdbTestUnitReady();
Cdb CdbInquiry();
Cdb CdbEject();
Cdb CdbModeSelect6(size_t pageLength);
Cdb CdbReadCapacity();
Cdb CdbWrite10(int32_t lba, uint16_t blocks);
Cdb CdbSynchronizeCache();
Cdb CdbReadToc();
Cdb CdbReadFullToc();
Cdb CdbReadDiscInformation();
Cdb CdbReadTrackInformation();
Cdb CdbSendOpcInformation();
Cdb CdbModeSelect10(size_t pageLength);
Cdb CdbModeSense10(uint8_t page);
Cdb CdbReadBufferCapacity();
Cdb CdbSendCueSheet(size_t entryCount);
Cdb CdbBlank(bool minimal);
Cdb CdbSetCdSpeed(uint16_t writeKBps);

// The time-out of a command by its opcode: what a drive may need for it before the
// command counts as lost (BLANK and SYNCHRONIZE CACHE take minutes).
unsigned CommandTimeoutMs(uint8_t opcode);

} // namespace vx
