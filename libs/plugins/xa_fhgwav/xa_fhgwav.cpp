// MP3 (LAME through libavcodec) inside a RIFF WAV file, format tag 0x55.

#include "ffmpeg_plugin.h"

namespace {

using namespace vx::plugin;

const PluginDefinition& definition() {
    // The "wav" muxer with the libmp3lame encoder, at bit rates given in bits per second.
    static const PluginDefinition def =
        FfmpegPluginDefinition("MP3 in WAV",
                               {{"MP3 128 kbit/s", {"wav", "libmp3lame", 128000}},
                                {"MP3 160 kbit/s", {"wav", "libmp3lame", 160000}},
                                {"MP3 192 kbit/s", {"wav", "libmp3lame", 192000}},
                                {"MP3 256 kbit/s", {"wav", "libmp3lame", 256000}},
                                {"MP3 320 kbit/s", {"wav", "libmp3lame", 320000}}},
                               ".wav", true);
    // Built once, on the first call.
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
