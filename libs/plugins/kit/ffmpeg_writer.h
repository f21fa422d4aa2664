#pragma once
// Encodes 16-bit stereo 44.1 kHz frames with a libavcodec encoder into a libavformat
// container, converting rate, channels and sample format on the way as the target asks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    FfmpegWriter();
    ~FfmpegWriter();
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
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace vx::plugin
