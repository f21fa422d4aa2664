#pragma once
// The MMC operation codes the recorder layer sends and the virtual recorder answers.

#include <cstdint>

namespace vx::mmc {

enum Opcode : uint8_t {
    kTestUnitReady = 0x00,
    kInquiry = 0x12,
    kModeSelect6 = 0x15,
    kStartStopUnit = 0x1B,
    kReadCapacity = 0x25,
    kWrite10 = 0x2A,
    kSynchronizeCache = 0x35,
    kReadToc = 0x43,
    kReadDiscInformation = 0x51,
    kReadTrackInformation = 0x52,
    kSendOpcInformation = 0x54,
    kModeSelect10 = 0x55,
    kModeSense10 = 0x5A,
    kReadBufferCapacity = 0x5C,
    kSendCueSheet = 0x5D,
    kBlank = 0xA1,
    kSetCdSpeed = 0xBB,
};

} // namespace vx::mmc
