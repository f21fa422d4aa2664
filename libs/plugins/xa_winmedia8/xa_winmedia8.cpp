// Windows Media Audio version 1 (libavcodec wmav1) in ASF; tag fields become ASF metadata.

#include "ffmpeg_plugin.h"

namespace {

using namespace vx::plugin;

// Five WMA v1 rates, each given as container "asf", libavcodec encoder "wmav1" and bit/s, are
// built once, on the first call, into a definition with the .wma extension.
const PluginDefinition& definition() {
    static const PluginDefinition def =
        FfmpegPluginDefinition("Windows Media Audio v1",
                               {{"WMA v1 64 kbit/s", {"asf", "wmav1", 64000}},
                                {"WMA v1 96 kbit/s", {"asf", "wmav1", 96000}},
                                {"WMA v1 128 kbit/s", {"asf", "wmav1", 128000}},
                                {"WMA v1 160 kbit/s", {"asf", "wmav1", 160000}},
                                {"WMA v1 192 kbit/s", {"asf", "wmav1", 192000}}},
                               ".wma", true);
    return def;
}

} // namespace

// This plug-in takes tag fields rather than a tag block.
VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_FIELDS(definition)
