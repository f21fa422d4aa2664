#pragma once
// CSAVESETTINGS: one extraction job's options, as the ripper page or the command line
// hands them to the job.

#include <QString>
#include <atomic>
#include <cstdint>

#include "cd/cdr.h"
#include "cd/records.h"

namespace vx {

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
    DamagePolicy damage;      // read modes 2-4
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
