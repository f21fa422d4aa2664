#pragma once
// What the emulated drive is told through the environment. Loaded with LD_PRELOAD, the
// library makes one device path answer as a CD-ROM drive holding a BIN/CUE image:
//
//   VEXCORD_EMU_DEVICE=/tmp/x/sr7   the path that is the drive (need not exist); without
//                                   it the library passes every call through
//   VEXCORD_EMU_IMAGE=disc.cue      the disc; unset or empty: the tray is empty
//   VEXCORD_EMU_NO_DISC=1           the tray is empty (NOT READY 02/3A/00)
//   VEXCORD_EMU_UNREADABLE=L[-L],…  these LBAs never read (MEDIUM ERROR 03/11/05)
//   VEXCORD_EMU_FLAKY=L[-L]:N,…     each of these LBAs fails its first N reads, then reads
//   VEXCORD_EMU_UNSTABLE=L[-L],…    these LBAs read without error but differently each time
//   VEXCORD_EMU_OFFSET=N            the drive's read offset in samples (-5880..5880), as the
//                                   correction it needs: a read returns the audio N samples
//                                   earlier on the disc (silence beyond either end)
//   VEXCORD_EMU_DELAY_MS=N          every read command takes N ms more (0..10000)
//   VEXCORD_EMU_MAX_SPEED=N         the fastest read speed, N x (1..72, default 40: 7056 kB/s)
//   VEXCORD_EMU_FAILED_READS=FILE   the number of read commands that failed, kept in FILE
//                                   (added to what it holds, so several processes count up)
//   VEXCORD_EMU_LOG=FILE            one line a command or ioctl the drive answered
//
// A fault LBA is the address a read command asks for; a command covering several sectors
// fails at the first faulty one. Malformed values make the device fail to open (EIO) with
// a message on standard error.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx::emu {

struct LbaRange {
    int32_t first = 0;
    int32_t last = 0;
    int failures = -1; // reads that fail before it reads; -1: every read
};

struct DriveConfig {
    std::string device;
    std::string image;
    bool noDisc = false;
    std::vector<LbaRange> unreadable; // and the flaky ones, with their counts
    std::vector<LbaRange> unstable;
    int32_t offsetSamples = 0;
    uint32_t delayMs = 0;
    uint32_t maxSpeed = 40; // x 176.4 kB/s
    std::string failedReadsFile;
    std::string logFile;
};

constexpr size_t kMaxFaultRanges = 256;

// Parses "A[-B][:N],…"; counts are taken only where withCounts.
bool ParseLbaRanges(const std::string& text, bool withCounts, std::vector<LbaRange>& out,
                    std::string* error);

// lookup returns a variable's value, or null when unset.
bool ReadDriveConfig(const std::function<const char*(const char*)>& lookup, DriveConfig& config,
                     std::string* error);

} // namespace vx::emu
