// AAC-LC (libavcodec's encoder) in an MP4 file; tag fields become MP4 metadata.

#include "ffmpeg_plugin.h"

namespace {

using namespace vx::plugin;

// Each subformat gives the container, the libavcodec encoder and the bit rate in bit/s, and
// FfmpegPluginDefinition builds them into one definition with the .mp4 extension, once, on the
// first call.
const PluginDefinition& definition() {
    static const PluginDefinition def =
        FfmpegPluginDefinition("AAC (MP4)",
                               {{"AAC-LC 96 kbit/s", {"mp4", "aac", 96000}},
                                {"AAC-LC 128 kbit/s", {"mp4", "aac", 128000}},
                                {"AAC-LC 160 kbit/s", {"mp4", "aac", 160000}},
                                {"AAC-LC 192 kbit/s", {"mp4", "aac", 192000}},
                                {"AAC-LC 256 kbit/s", {"mp4", "aac", 256000}},
                                {"AAC-LC 320 kbit/s", {"mp4", "aac", 320000}}},
                               ".mp4", true);
    return def;
}

} // namespace

// This plug-in takes tag fields rather than a tag block.
VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_FIELDS(definition)
