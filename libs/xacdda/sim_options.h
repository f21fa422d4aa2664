#pragma once
// "sim:IMAGE?OPTIONS": a disc image behind a deterministic fault injector.

#include <cstdint>
#include <string>
#include <vector>

namespace xacdda {

struct SimErrorRange {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t tries = 0; // fails for the first `tries` reads of each sector; 0 = always
};

struct SimOptions {
    std::string image;
    std::vector<SimErrorRange> errors;  // error=A[-B][:N], may repeat
    std::vector<SimErrorRange> garbles; // garble=A[-B][:N]: wrong samples, no error
    // noise=A[-B][:N]: other wrong samples on every read, no error (counts with garbles)
    std::vector<SimErrorRange> noises;
    uint32_t jitter = 0; // stereo frames, K in -K..K
    uint64_t seed = 1;
    uint32_t notReady = 0;   // unit-ready polls that report "not ready"
    uint32_t noDisc = 0;     // ... then "no disc"
    uint32_t readingToc = 0; // ... then "reading TOC"
    bool badToc = false;     // track 3 starts before track 2
    uint32_t slowMs = 0;     // each read takes this long
    std::string trayLog;     // absolute path: "lock", "unlock", "eject" are appended there
    // The drive's read offset, as the correction it needs: every read returns the audio
    // that lies this many stereo frames earlier on the disc (silence before its start).
    int32_t offset = 0;
};

inline constexpr const char* kSimPrefix = "sim:";

// Parses a "sim:" name. False with a reason for anything it does not understand.
bool ParseSimName(const std::string& name, SimOptions& options, std::string* error);

} // namespace xacdda
