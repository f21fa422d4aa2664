/*
 * Wraps an encoder handle obtained from the FFmpeg module's function table. Open fetches the table
 * and opens one encoder. Write and Flush pass frames to it and route each packet back through a C
 * callback to the caller's PacketSink. The destructor closes the handle.
 */
#include "encode/ffmpeg_audio_encoder.h"

#include "encode/acd_abi.h"
#include "platform/ffmpeg_module.h"

namespace vx {
namespace {

// The context is the address of the caller's sink. An exception thrown by the sink must not cross
// the C callback, so it becomes ACD_WRITE_ERROR instead.
int32_t toSink(void* context, const uint8_t* data, size_t size) {
    try {
        return (*static_cast<const FfmpegAudioEncoder::PacketSink*>(context))(data, size);
    } catch (...) {
        return ACD_WRITE_ERROR;
    }
}

} // namespace

FfmpegAudioEncoder::~FfmpegAudioEncoder() {
    if (encoder_)
        api_->EncoderClose(encoder_);
}

int FfmpegAudioEncoder::Open(int codecId, int sampleRate, int channels, int64_t bitRate) {
    // A second Open is refused while an encoder is open.
    if (encoder_)
        return ACD_INVALID_PARAMETERS;
    api_ = FfmpegModule();
    if (!api_)
        return ACD_ENCODER_ERROR;
    const VxAvAudioSettings settings{bitRate, sampleRate, channels, -1};
    return api_->EncoderOpen(codecId, &settings, &encoder_);
}

int FfmpegAudioEncoder::Write(const int16_t* frames, size_t frameCount, const PacketSink& sink) {
    if (!encoder_)
        return ACD_INVALID_PARAMETERS;
    // The module takes a non-const context, hence the const_cast. The sink is only called through
    // toSink.
    return api_->EncoderWrite(encoder_, frames, frameCount, &toSink,
                              const_cast<PacketSink*>(&sink));
}

int FfmpegAudioEncoder::Flush(const PacketSink& sink) {
    if (!encoder_)
        return ACD_INVALID_PARAMETERS;
    return api_->EncoderFlush(encoder_, &toSink, const_cast<PacketSink*>(&sink));
}

} // namespace vx
