#pragma once
// Encodes 16-bit stereo 44.1 kHz frames with a libavcodec encoder into a libavformat
// container, converting rate, channels and sample format on the way as the target asks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ffmpeg_module_api.h"

namespace vx {

class ContainerWriter {
public:
    ContainerWriter();
    ~ContainerWriter();
    ContainerWriter(const ContainerWriter&) = delete;
    ContainerWriter& operator=(const ContainerWriter&) = delete;

    // Opens the encoder and the file at path; leading bytes (an ID3v2 block) go in front of
    // the container's own header. Returns a result code.
    int Open(const std::string& path, const VxAvTarget& target,
             const std::map<std::string, std::string>& metadata,
             const std::vector<uint8_t>& leadingBytes);
    int Write(const int16_t* frames, size_t frameCount);
    // Flushes the encoder, writes the trailer and closes the file.
    int Finish();
    // Closes without completing the container.
    void Close();

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace vx
