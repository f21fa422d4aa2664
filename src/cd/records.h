#pragma once
// The records that carry a disc from the track list to the jobs.
// Plain data: texts are owned by the record, numbers as the jobs use them.

#include <array>
#include <cstdint>

#include <QString>

#include "cd/cdda_layout.h"

namespace vx {

// Per-track naming and tagging values.
struct CSongInfo {
    QString title;
    uint32_t number = 0; // track number on the disc
    QString artist;
    QString album;
    QString year;
    QString genre;
    QString comment;
    QString copyright; // left empty by the ripper
    QString url;
    QString encodedBy;
    // From the disc: the track's ISRC and the disc's catalogue number (its barcode).
    QString isrc;
    QString barcode;
};

// One track of a job.
struct CTRACKINFO {
    bool selected = false;
    uint32_t start = 0;  // LBA
    uint32_t length = 0; // sectors
    uint32_t startMinute = 0, startSecond = 0, startFrame = 0;
    uint32_t lengthMinutes = 0, lengthSeconds = 0, lengthFrames = 0;
    uint32_t trackNumber = 0;
    QString title;
    QString outputPath; // folder plus expanded name, without extension
    bool followedByData = false;
    CSongInfo song;
};

// One job's disc: element n-1 of tracks describes track n.
struct CDISCINFO {
    uint32_t discStart = 0;
    uint32_t discLength = 0; // lead-out LBA minus disc start
    uint32_t firstIndex = 0; // first track number - 1
    uint32_t lastIndex = 0;  // last track number - 1
    std::array<CTRACKINFO, CDDA_MAX_TRACKS> tracks{};
    bool compilation = false;
    bool wholeDisc = false;
};

enum class ReadMode : uint8_t {
    Normal = 0,
    AudioResync = 1,
    AdvancedAudioResync = 2,
    ErrorRecovery = 3,
    ErrorRecoveryRepair = 4
};

// The read modes' names, as the settings dialog lists them and the rip log says them.
inline constexpr const char* kReadModeNames[] = {"Normal", "Audio Resync", "Advanced Audio Resync",
                                                 "Error Recovery", "Error Recovery & Repair"};

} // namespace vx
