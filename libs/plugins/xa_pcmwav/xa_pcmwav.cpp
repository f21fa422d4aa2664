// PCM WAV: CD format written directly, and other rates, widths and mono through FFmpeg's
// resampler. The job appends its own information block to WAV files, so no tags here.

#include "cd_wave_encoder.h"
#include "ffmpeg_plugin.h"

namespace {

using namespace vx::plugin;

PluginDefinition makeDefinition() {
    PluginDefinition def =
        FfmpegPluginDefinition("PCM WAV",
                               {{"44.1 kHz 16-bit stereo (CD)", {"wav", "pcm_s16le", 0, 44100, 2}},
                                {"44.1 kHz 16-bit mono", {"wav", "pcm_s16le", 0, 44100, 1}},
                                {"44.1 kHz 24-bit stereo", {"wav", "pcm_s24le", 0, 44100, 2}},
                                {"44.1 kHz 8-bit stereo", {"wav", "pcm_u8", 0, 44100, 2}},
                                {"48 kHz 16-bit stereo", {"wav", "pcm_s16le", 0, 48000, 2}},
                                {"48 kHz 24-bit stereo", {"wav", "pcm_s24le", 0, 48000, 2}},
                                {"96 kHz 24-bit stereo", {"wav", "pcm_s24le", 0, 96000, 2}},
                                {"32 kHz 16-bit stereo", {"wav", "pcm_s16le", 0, 32000, 2}},
                                {"22.05 kHz 16-bit stereo", {"wav", "pcm_s16le", 0, 22050, 2}},
                                {"22.05 kHz 16-bit mono", {"wav", "pcm_s16le", 0, 22050, 1}},
                                {"11.025 kHz 8-bit mono", {"wav", "pcm_u8", 0, 11025, 1}}},
                               ".wav", true);
    // The CD format is what rips write: the samples need no conversion at all.
    auto throughFfmpeg = def.create;
    def.create = [throughFfmpeg](int i) -> std::unique_ptr<Encoder> {
        if (i == 0)
            return std::make_unique<CdWaveEncoder>();
        return throughFfmpeg(i);
    };
    return def;
}

const PluginDefinition& definition() {
    static const PluginDefinition def = makeDefinition();
    return def;
}

} // namespace

VX_ACD_PLUGIN_BASE(definition)
