// Windows Media Audio version 2 (libavcodec wmav2) in ASF; tag fields become ASF metadata.

#include "ffmpeg_plugin.h"

namespace {

using namespace vx::plugin;

// Five WMA v2 rates, each given as container "asf", libavcodec encoder "wmav2" and bit/s, are
// built once, on the first call, into a definition with the .wma extension.
const PluginDefinition& definition() {
    static const PluginDefinition def =
        FfmpegPluginDefinition("Windows Media Audio v2",
                               {{"WMA v2 64 kbit/s", {"asf", "wmav2", 64000}},
                                {"WMA v2 96 kbit/s", {"asf", "wmav2", 96000}},
                                {"WMA v2 128 kbit/s", {"asf", "wmav2", 128000}},
                                {"WMA v2 160 kbit/s", {"asf", "wmav2", 160000}},
                                {"WMA v2 192 kbit/s", {"asf", "wmav2", 192000}}},
                               ".wma", true);
    return def;
}

} // namespace

// This plug-in takes tag fields rather than a tag block.
VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_FIELDS(definition)
