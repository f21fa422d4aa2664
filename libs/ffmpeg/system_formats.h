#pragma once
// The system codecs as libavcodec sees them: which encoder a RIFF format tag names, and
// every set-up of the encoders that have a tag, with the format record of each.

#include <cstdint>

#include "platform/ffmpeg_module_api.h"

namespace vx {

int32_t CodecForWaveTag(uint16_t tag, uint16_t bitsPerSample, int32_t* plain);

void EnumerateSystemFormats(void (*each)(void* context, const VxAvSystemFormat* format),
                            void* context);

} // namespace vx
