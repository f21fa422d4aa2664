#pragma once
// A libavcodec audio encoder fed with 16-bit stereo 44.1 kHz frames: converts rate,
// channels and sample format as the encoder needs, cuts the audio into the encoder's
// frame size and hands every packet it produces to a sink: the system-codec encoder's
// core and the container writer's.

#include <cstdint>
#include <functional>
#include <memory>

struct AVCodec;
struct AVCodecContext;
struct AVPacket;

namespace vx {

struct AvAudioSettings {
    int64_t bitRate = 0;
    int sampleRate = 44100;
    int channels = 2;
    int channelPick = -1; // -1: both channels; 0 or 1: only the left or right one, as mono
    int blockAlign = 0;   // when nonzero, asks the encoder for this block size
    bool globalHeader = false;
};

// Block codecs (ADPCM) report no bit rate; WAV headers need their average byte rate.
void FillBlockCodecBitRate(AVCodecContext* enc);

class AvAudioEncoder {
public:
    // Returns an AcdResult code (0 on success).
    using PacketSink = std::function<int(AVPacket* packet)>;

    AvAudioEncoder();
    ~AvAudioEncoder();
    AvAudioEncoder(const AvAudioEncoder&) = delete;
    AvAudioEncoder& operator=(const AvAudioEncoder&) = delete;

    int Open(const AVCodec* codec, const AvAudioSettings& settings);
    AVCodecContext* Context() const;
    int Write(const int16_t* frames, size_t frameCount, const PacketSink& sink);
    // Sends the rest (padding the last frame when the encoder needs whole frames) and
    // drains the encoder.
    int Flush(const PacketSink& sink);

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace vx
