#pragma once
// One decoding: a thread of its own that reads the file through the FFmpeg module and
// hands the audio to the receiving thread block by block (convert/decoder_abi.h).

#include <cstdint>
#include <string>

#include "platform/ffmpeg_module_api.h"

namespace vx::plugin {

struct DecodeTarget {
    uint32_t threadId = 0;
    intptr_t userValue = 0;
    uint32_t errorMessage = 0;
    uint32_t endMessage = 0;
    uint32_t dataMessage = 0;
};

// Takes input (the file opened under fileName) and starts its decoding thread. False, with
// nothing posted, when no thread can be started.
bool StartDecoding(const VxFfmpegApi* api, VxAvInput* input, const std::string& fileName,
                   const DecodeTarget& target);

} // namespace vx::plugin
