/*
 * Writes CD-format WAV. Open writes a header whose sizes are zero, Encode appends the raw samples
 * and counts their bytes, and Finish seeks to offset 0 to write the header again with the counted
 * size before committing the output. HeaderBytes lays out the 44 bytes field by field in
 * little-endian order.
 */
#include "cd_wave_encoder.h"

#include <array>
#include <bit>
#include <cstring>

namespace vx::plugin {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the samples are written as they lie in memory");

constexpr size_t kHeaderBytes = 44;
constexpr uint32_t kRate = 44100;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBytesPerFrame = 4;
// RIFF sizes are 32 bits: the largest data chunk whose file size still fits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

class HeaderBytes {
public:
    explicit HeaderBytes(uint32_t dataBytes) {
        tag("RIFF");
        // The RIFF size counts everything after its own first 8 bytes: 36 + dataBytes, so one
        // second of 176400 data bytes gives 176436.
        u32(static_cast<uint32_t>(kHeaderBytes - 8) + dataBytes);
        tag("WAVE");
        tag("fmt ");
        u32(16);
        u16(1); // PCM
        u16(kChannels);
        u32(kRate);
        // Byte rate: 44100 * 4 = 176400 bytes per second.
        u32(kRate * kBytesPerFrame);
        u16(kBytesPerFrame);
        u16(16);
        tag("data");
        u32(dataBytes);
    }
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

private:
    void tag(const char (&t)[5]) {
        std::memcpy(bytes_.data() + at_, t, 4);
        at_ += 4;
    }
    void u16(uint16_t v) {
        bytes_[at_++] = static_cast<uint8_t>(v);
        bytes_[at_++] = static_cast<uint8_t>(v >> 8);
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }

    std::array<uint8_t, kHeaderBytes> bytes_{};
    size_t at_ = 0;
};

} // namespace

int CdWaveEncoder::Open(const OpenRequest& request) {
    if (!openOutput(request.outputPath))
        return ACD_FILE_CREATION_ERROR;
    dataBytes_ = 0;
    // Sizes of zero until Finish knows them.
    const HeaderBytes header(0);
    if (!sink_.Write(header.data(), header.size())) {
        Abandon();
        return ACD_WRITE_ERROR;
    }
    return ACD_OK;
}

int CdWaveEncoder::Encode(const int16_t* frames, size_t frameCount) {
    const uint64_t bytes = static_cast<uint64_t>(frameCount) * kBytesPerFrame;
    // The check subtracts instead of adding, so the test itself cannot wrap around. A chunk that
    // would pass kMaxDataBytes is refused whole, and nothing of it is written.
    if (bytes > kMaxDataBytes - dataBytes_)
        return ACD_WRITE_ERROR; // past what a RIFF file can describe
    if (!sink_.Write(frames, bytes))
        return ACD_WRITE_ERROR;
    dataBytes_ += bytes;
    return ACD_OK;
}

int CdWaveEncoder::Finish() {
    // The narrowing keeps the value, because Encode never lets dataBytes_ pass kMaxDataBytes,
    // which is below 2^32.
    const HeaderBytes header(static_cast<uint32_t>(dataBytes_));
    if (!sink_.Seek(0) || !sink_.Write(header.data(), header.size()))
        return ACD_WRITE_ERROR;
    return commitOutput();
}

} // namespace vx::plugin
