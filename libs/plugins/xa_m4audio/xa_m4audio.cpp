// AAC-LC (libavcodec's encoder) in an M4A file; tag fields become MP4 metadata.

#include "ffmpeg_plugin.h"

namespace {

using namespace vx::plugin;

const PluginDefinition& definition() {
    // The "ipod" muxer is FFmpeg's MP4 variant for M4A files. It is paired with the "aac" encoder
    // and a bit rate in bits per second. A subformat's index is its place in this list.
    static const PluginDefinition def =
        FfmpegPluginDefinition("AAC (M4A)",
                               {{"AAC-LC 96 kbit/s", {"ipod", "aac", 96000}},
                                {"AAC-LC 128 kbit/s", {"ipod", "aac", 128000}},
                                {"AAC-LC 160 kbit/s", {"ipod", "aac", 160000}},
                                {"AAC-LC 192 kbit/s", {"ipod", "aac", 192000}},
                                {"AAC-LC 256 kbit/s", {"ipod", "aac", 256000}},
                                {"AAC-LC 320 kbit/s", {"ipod", "aac", 320000}}},
                               ".m4a", true);
    // Built once, on the first call.
    return def;
}

} // namespace

// The macro is given the function rather than the object, so the definition is only built when it
// is first asked for.
VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_FIELDS(definition)
