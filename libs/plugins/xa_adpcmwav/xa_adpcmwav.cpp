// IMA ADPCM and Microsoft ADPCM in WAV (libavcodec).

#include "ffmpeg_plugin.h"

namespace {

using namespace vx::plugin;

const PluginDefinition& definition() {
    // These targets put 0 where the other plugins give a bit rate, and add a sample rate in Hz and
    // a channel count instead, for example 22050 and 1 for the mono entries. A subformat's index
    // is its place in this list.
    static const PluginDefinition def = FfmpegPluginDefinition(
        "ADPCM WAV",
        {{"IMA ADPCM 44.1 kHz stereo", {"wav", "adpcm_ima_wav", 0, 44100, 2}},
         {"IMA ADPCM 22.05 kHz stereo", {"wav", "adpcm_ima_wav", 0, 22050, 2}},
         {"IMA ADPCM 22.05 kHz mono", {"wav", "adpcm_ima_wav", 0, 22050, 1}},
         {"Microsoft ADPCM 44.1 kHz stereo", {"wav", "adpcm_ms", 0, 44100, 2}},
         {"Microsoft ADPCM 22.05 kHz stereo", {"wav", "adpcm_ms", 0, 22050, 2}},
         {"Microsoft ADPCM 22.05 kHz mono", {"wav", "adpcm_ms", 0, 22050, 1}}},
        ".wav", true);
    // Built once, on the first call.
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
