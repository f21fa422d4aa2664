#pragma once
// "virtual:PATH?media=cdr|cdrw&minutes=74|80&...": a CD recorder in software whose disc is
// the image PATH.bin / PATH.cue (/ PATH.cdt).

#include <cstdint>
#include <optional>
#include <string>

namespace vx {

inline constexpr const char* kVirtualRecorderPrefix = "virtual:";

// Disc sizes as the LBA where the lead-out may start at the latest.
inline constexpr int32_t kVirtualCapacity74 = 74 * 4500 - 150;
inline constexpr int32_t kVirtualCapacity80 = 80 * 4500 - 150;
inline constexpr uint32_t kVirtualMaxNotReady = 1000;
inline constexpr uint32_t kVirtualMaxSpeed = 52;

struct VirtualRecorderOptions {
    std::string path;                      // the image without extension
    bool rewritable = false;               // media=cdrw
    int32_t capacity = kVirtualCapacity74; // minutes=74|80 or blocks=N
    bool longDisc = false;                 // an 80-minute blank: its lead-in starts earlier
    bool rejectCue = false;                // reject-cue=1: SEND CUE SHEET fails with sense
    std::optional<int32_t> writeError;     // write-error=N: the WRITE covering LBA N fails
    uint32_t notReady = 0;                 // not-ready=N: N commands after the cue sheet are busy
    bool noDisc = false;                   // no-disc=1: the tray is empty
    uint32_t speed = 16;                   // speed=N: the fastest write speed, N x 176.4 kB/s
};

// True when name starts with "virtual:".
bool IsVirtualRecorderName(const std::string& name);

// Parses a "virtual:" name. False with a message naming the option for anything else: an
// empty path, an unknown option, a value out of its range, an option given twice.
bool ParseVirtualRecorderName(const std::string& name, VirtualRecorderOptions& options,
                              std::string* error);

} // namespace vx
