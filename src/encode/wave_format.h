#pragma once
// The wave format record as it appears in a "fmt " chunk: packed, little-endian, 18 bytes,
// optionally followed by cbSize bytes of codec data.

#include <bit>
#include <cstdint>

namespace vx {

static_assert(std::endian::native == std::endian::little,
              "wave format records and PCM blocks are handled in host byte order");

#pragma pack(push, 1)
struct tWAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(tWAVEFORMATEX) == 18);

inline constexpr uint16_t kWaveFormatPcm = 1;

// 16-bit stereo 44.1 kHz PCM, the format of all audio inside the program.
constexpr tWAVEFORMATEX CdAudioFormat() {
    return tWAVEFORMATEX{kWaveFormatPcm, 2, 44100, 176400, 4, 16, 0};
}

} // namespace vx
