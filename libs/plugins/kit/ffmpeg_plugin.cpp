/*
 * Builds a PluginDefinition from a list of FfmpegChoice entries. Each choice becomes one subformat
 * with a single file format of the given extension, create builds an FfmpegEncoder for the chosen
 * index's target, and usable requires the encoder of every choice to be present.
 */
#include "ffmpeg_plugin.h"

#include "platform/ffmpeg_encoder_names.h"

namespace vx::plugin {

PluginDefinition FfmpegPluginDefinition(const char* name, std::vector<FfmpegChoice> choices,
                                        const char* extension, bool tagging) {
    PluginDefinition def;
    def.name = name;
    def.subformats = [choices, extension, tagging] {
        std::vector<SubformatSpec> list;
        for (const FfmpegChoice& c : choices)
            list.push_back({c.name, {{extension, tagging}}});
        return list;
    };
    def.create = [choices](int i) -> std::unique_ptr<Encoder> {
        // at() throws std::out_of_range for an index past the list rather than reading outside it.
        return std::make_unique<FfmpegEncoder>(choices.at(static_cast<size_t>(i)).target);
    };
    def.usable = [choices] {
        for (const FfmpegChoice& c : choices)
            if (!HasEncoder(c.target.codec))
                return false;
        return true;
    };
    return def;
}

bool HasEncoder(const char* codec) {
    return FfmpegHasEncoder(codec);
}

} // namespace vx::plugin
