#pragma once
// A libavcodec encoder chosen by codec id, run in the FFmpeg module: 16-bit stereo 44.1 kHz
// frames in, the encoder's packets out to a sink. Rate, channels and sample format are
// converted as the encoder needs.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/ffmpeg_module_api.h"

namespace vx {

class FfmpegAudioEncoder {
public:
    // Takes one packet; returns an AcdResult code.
    using PacketSink = std::function<int(const uint8_t* data, size_t size)>;

    FfmpegAudioEncoder() = default;
    ~FfmpegAudioEncoder();
    FfmpegAudioEncoder(const FfmpegAudioEncoder&) = delete;
    FfmpegAudioEncoder& operator=(const FfmpegAudioEncoder&) = delete;

    // Returns an AcdResult code; ACD_ENCODER_ERROR when the module cannot be loaded.
    int Open(int codecId, int sampleRate, int channels, int64_t bitRate);
    int Write(const int16_t* frames, size_t frameCount, const PacketSink& sink);
    // Sends the rest (padding the last frame when the encoder needs whole frames) and
    // drains the encoder.
    int Flush(const PacketSink& sink);

private:
    const VxFfmpegApi* api_ = nullptr;
    VxAvEncoder* encoder_ = nullptr;
};

} // namespace vx
