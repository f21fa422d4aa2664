#pragma once
// A plug-in whose subformats are all FfmpegTarget settings of one container.

#include <vector>

#include "ffmpeg_encoder.h"

namespace vx::plugin {

struct FfmpegChoice {
    const char* name;
    FfmpegTarget target;
};

PluginDefinition FfmpegPluginDefinition(const char* name, std::vector<FfmpegChoice> choices,
                                        const char* extension, bool tagging);

// Whether this libavcodec can encode with the named encoder.
bool HasEncoder(const char* codec);

} // namespace vx::plugin
