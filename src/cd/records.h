#pragma once
// The records that carry a disc and a job's options from the track list to the jobs.
// Plain data: texts are owned by the record, numbers as the jobs use them.

#include <array>
#include <atomic>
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
    QString sourcePath; // converter only
    QString displayName;
    int32_t typeCode = 0;
    int32_t listKey = 0;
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

inline constexpr uint32_t kWindowsFormatEncoder = 0xFFFF;
inline constexpr uint32_t kChannelRight = 0x01;    // bit 0 of the channel word
inline constexpr uint32_t kChannelCopyOnly = 0x80; // bit 7: copy only that channel

// One job's options.
struct CSAVESETTINGS {
    std::atomic<bool>* busyFlag = nullptr; // the job clears it when it ends
    uint32_t sectorsPerRead = 12;
    ReadMode readMode = ReadMode::Normal;
    bool offsetsOn = false;
    int32_t startOffset = 0; // sectors, -150..150
    int32_t endOffset = 0;
    bool swapChannels = false;
    bool swapByteOrder = false;
    int32_t readOffset = 0;   // stereo frames, -5880..5880 (the drive's read offset)
    bool testAndCopy = false; // read each track twice; differing CRC32s fail it
    bool noOverflowCheck = true;
    bool normalize = false;
    uint32_t normalizePercent = 100;
    uint32_t channelWord = 0;
    bool onTheFly = true;
    bool singleFile = false;
    bool stripSilence = false;
    bool keepLeading = false;
    bool keepTrailing = false;
    uint32_t leadingSilence = 5;
    uint32_t trailingSilence = 5;
    uint32_t fadeIn = 0; // tenths of a second, 0 = off
    uint32_t fadeOut = 0;
    bool soundCard = false;
    bool windowsFormat = false;
    uint32_t encoderIndex = 0;
    uint32_t subformatIndex = 0;
    uint32_t fileFormatIndex = 0;
    bool runCommand = false;
    QString command;
    bool waitForCommand = false;
    bool deleteOutput = false;
    bool id3v1 = false;
    bool id3v2 = false;
    bool playlist = false;
    QString playlistPath;
    QString encoderName;
    QString subformatName;
    QString fileFormatName;
};

} // namespace vx
