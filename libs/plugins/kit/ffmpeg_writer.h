#pragma once
// Encodes 16-bit stereo 44.1 kHz frames with a libavcodec encoder into a libavformat
// container, converting rate, channels and sample format on the way as the target asks.
// The work is done by the FFmpeg module, loaded when the first writer opens.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ffmpeg_module_api.h"

namespace vx::plugin {

struct FfmpegTarget {
    const char* container = "wav"; // muxer name
    const char* codec = "pcm_s16le";
    int64_t bitRate = 0;
    int sampleRate = 44100;
    int channels = 2;
    int channelPick = -1; // -1: both channels; 0 or 1: only the left or right one, as mono
};

class FfmpegWriter {
public:
    FfmpegWriter() = default;
    ~FfmpegWriter() { Close(); }
    FfmpegWriter(const FfmpegWriter&) = delete;
    FfmpegWriter& operator=(const FfmpegWriter&) = delete;

    // Opens the encoder and the file at path; leading bytes (an ID3v2 block) go in front of
    // the container's own header. Returns a result code.
    int Open(const std::string& path, const FfmpegTarget& target,
             const std::map<std::string, std::string>& metadata,
             const std::vector<uint8_t>* leadingBytes = nullptr);
    int Write(const int16_t* frames, size_t frameCount);
    // Flushes the encoder, writes the trailer and closes the file.
    int Finish();
    // Closes without completing the container.
    void Close();

private:
    const VxFfmpegApi* api_ = nullptr;
    VxAvWriter* writer_ = nullptr;
};

} // namespace vx::plugin
