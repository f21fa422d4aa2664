#pragma once
// The virtual recorder's reading of a session-at-once cue sheet (8-byte entries: CTL/ADR,
// TNO, INDEX, DATA FORM, SCMS, MIN, SEC, FRAME, times from the start of track 1's pregap)
// into the disc it describes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/scsi_transport.h"

namespace vx {

struct DiscTrack {
    int number = 0;
    uint8_t control = 0;           // Q-channel control: 0 two-channel audio, 1 pre-emphasis, 2 copy
    std::optional<int32_t> index0; // LBA of the pregap, when the track has one
    int32_t start = 0;             // LBA of index 1
};

struct DiscLayout {
    std::vector<DiscTrack> tracks;
    int32_t leadOut = 0;        // LBA
    bool leadInSubcode = false; // the host writes raw P-W data into the lead-in
};

struct CueSheetVerdict {
    bool ok = false;
    SenseCode sense;    // what the recorder answers when not ok
    std::string reason; // for people reading a log
};

// Accepts an audio cue sheet only: a lead-in entry at 00:00:00, track 1 index 0 at
// 00:00:00, tracks numbered 1, 2, ... each with index 1 at 00:02:00 or later, indexes and
// positions increasing, 2352-byte audio from the host, and the lead-out last, inside
// capacity (the latest lead-out LBA).
CueSheetVerdict ParseCueSheet(const uint8_t* data, size_t size, int32_t capacity,
                              DiscLayout& layout);

} // namespace vx
