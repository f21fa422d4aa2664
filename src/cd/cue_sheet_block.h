#pragma once
// The session-at-once cue sheet as the recording job builds it and the recorder receives
// it: a count, the running position in frames, and 8-byte entries in wire order.

#include <array>
#include <cstdint>

namespace vx {

inline constexpr int kMaxCueSheetEntries = 300;

struct CueSheetEntry {
    uint8_t ctlAdr = 0;
    uint8_t tno = 0;
    uint8_t index = 0;
    uint8_t dataForm = 0;
    uint8_t scms = 0;
    uint8_t min = 0;
    uint8_t sec = 0;
    uint8_t frame = 0;
};
static_assert(sizeof(CueSheetEntry) == 8);

struct CueSheetBlock {
    int32_t count = 0;
    int32_t position = 0; // frames
    std::array<CueSheetEntry, kMaxCueSheetEntries> entries{};
};

} // namespace vx
