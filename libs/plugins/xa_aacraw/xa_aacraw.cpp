// AAC-LC (libavcodec's encoder) as a raw ADTS stream; a tag block goes in front.

#include "ffmpeg_plugin.h"

namespace {

using namespace vx::plugin;

// Each entry pairs a subformat name with an FFmpeg target: the "adts" muxer, the "aac" encoder and
// a bit rate in bits per second. A subformat's index is its place in this list.
const PluginDefinition& definition() {
    // A function-local static, so it is built on the first call and every later call returns the
    // same object.
    static const PluginDefinition def =
        FfmpegPluginDefinition("AAC (raw ADTS)",
                               {{"AAC-LC 96 kbit/s", {"adts", "aac", 96000}},
                                {"AAC-LC 128 kbit/s", {"adts", "aac", 128000}},
                                {"AAC-LC 160 kbit/s", {"adts", "aac", 160000}},
                                {"AAC-LC 192 kbit/s", {"adts", "aac", 192000}},
                                {"AAC-LC 256 kbit/s", {"adts", "aac", 256000}},
                                {"AAC-LC 320 kbit/s", {"adts", "aac", 320000}}},
                               ".aac", true);
    return def;
}

} // namespace

// The macro is given the function rather than the object, so the definition is only built when it
// is first asked for.
VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_BLOCK(definition)
