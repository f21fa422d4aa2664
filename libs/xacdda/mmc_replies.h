#pragma once
// Decoding what a drive answers to the MMC commands the library sends. Replies are
// big-endian; every decoder checks the reply's own length against the bytes received.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "disc_layout.h"

namespace xacdda {

// READ TOC format 0 with LBA addresses. False when the reply lists no track or no lead-out.
bool DecodeTocReply(const uint8_t* reply, size_t received, DiscLayout& layout);

// READ TOC format 2 (full TOC): into the library's record with a little-endian length,
// cut to whole descriptors and to what fits.
void DecodeFullTocReply(const uint8_t* reply, size_t received, CDDA_FULLTOC& toc);

// READ SUB-CHANNEL, current position (16 bytes), LBA addresses.
bool DecodePositionReply(const uint8_t* reply, size_t received, CDDA_CURRENTPOS& pos);

// The unit-ready result for the sense data of a failed TEST UNIT READY.
int UnitReadyFromSense(const uint8_t* sense, size_t length);

// The drive's fastest read in kB/s: MODE SENSE(10) of the capabilities page (0x2A), and
// GET PERFORMANCE of the read performance. 0 when the reply tells none.
uint32_t DecodeCapabilitiesMaxRead(const uint8_t* reply, size_t received);
uint32_t DecodePerformanceMaxRead(const uint8_t* reply, size_t received);

struct ReadSpeed {
    std::string label;  // "Max", "40x"
    uint16_t kbs = 0;   // for SET CD SPEED; 0xFFFF: the drive's fastest
};
// The speeds offered for a drive whose fastest read is maxKbs: "Max", then the usual
// multiples up to it (and its own when it is none of them); every usual one for 0.
std::vector<ReadSpeed> ReadSpeedChoices(uint32_t maxKbs);

} // namespace xacdda
