#pragma once
// The FFmpeg module (platform/ffmpeg_module_api.h), loaded from the program folder the
// first time something encodes or decodes through FFmpeg and kept until the process ends.
// One load serves the program and every plug-in.

#include <string>

#include "platform/ffmpeg_module_api.h"

namespace vx {

// Where the module is loaded from.
std::string FfmpegModulePath();

// The module's entry table; null when it cannot be loaded or is of another table version,
// with the reason in *error (the reason is also written once to standard error, as every
// encoder and decoder over FFmpeg is then unavailable).
const VxFfmpegApi* FfmpegModule(std::string* error = nullptr);

} // namespace vx
