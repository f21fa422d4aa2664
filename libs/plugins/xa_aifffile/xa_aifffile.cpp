// AIFF (big-endian PCM); tag fields become the AIFF name, author, copyright and annotation chunks.

#include "ffmpeg_plugin.h"

namespace {

using namespace vx::plugin;

const PluginDefinition& definition() {
    static const PluginDefinition def =
        FfmpegPluginDefinition("AIFF",
                               {{"44.1 kHz 16-bit stereo (CD)", {"aiff", "pcm_s16be", 0, 44100, 2}},
                                {"44.1 kHz 16-bit mono", {"aiff", "pcm_s16be", 0, 44100, 1}},
                                {"44.1 kHz 24-bit stereo", {"aiff", "pcm_s24be", 0, 44100, 2}},
                                {"48 kHz 24-bit stereo", {"aiff", "pcm_s24be", 0, 48000, 2}}},
                               ".aiff", true);
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
VX_ACD_PLUGIN_TAG_FIELDS(definition)
