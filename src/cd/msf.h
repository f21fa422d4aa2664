#pragma once
// Disc addresses: logical block addresses (sector 0 follows the 2-second pre-gap) and
// minute:second:frame times. Absolute M:S:F = LBA + 150 frames.

#include <cstdint>

#include <QString>

namespace vx {

inline constexpr uint32_t kSectorBytes = 2352;
inline constexpr uint32_t kFramesPerSecond = 75;
inline constexpr uint32_t kFramesPerMinute = 4500;
inline constexpr uint32_t kPregapFrames = 150;
inline constexpr uint32_t kBytesPerSecond = 176400;

struct Msf {
    uint32_t minute = 0;
    uint32_t second = 0;
    uint32_t frame = 0;
    friend bool operator==(const Msf&, const Msf&) = default;
};

// A count of frames (sectors) as minutes, seconds and frames.
constexpr Msf FramesToMsf(uint32_t frames) {
    return Msf{frames / kFramesPerMinute, (frames % kFramesPerMinute) / kFramesPerSecond,
               frames % kFramesPerSecond};
}

constexpr uint32_t MsfToFrames(const Msf& t) {
    return t.minute * kFramesPerMinute + t.second * kFramesPerSecond + t.frame;
}

// The absolute disc time of a logical block address.
constexpr Msf LbaToMsf(uint32_t lba) {
    return FramesToMsf(lba + kPregapFrames);
}

// The logical block address of an absolute disc time; times inside the pre-gap give 0.
constexpr uint32_t MsfToLba(const Msf& t) {
    uint32_t f = MsfToFrames(t);
    return f < kPregapFrames ? 0 : f - kPregapFrames;
}

// "%02u:%02u.%02u": minutes, seconds and frames.
QString FormatMsf(const Msf& t);

} // namespace vx
