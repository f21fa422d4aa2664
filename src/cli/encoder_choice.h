#pragma once
// Choosing a subformat on the command line: by index or by the start of its name (or of
// its second word), without regard to case. Encoders: ResolveEncoder.

#include <QString>
#include <optional>

#include "encode/encoder_host.h"

namespace vx {
class SystemCodecs;
class TSettings;
} // namespace vx

namespace vx::cli {

// The short id of a loaded plug-in ("mp3", "flac" …), empty when it has none.
QString EncoderShortId(const EncoderHost& host, uint32_t index);

// The table index of the encoder the text names; nothing (error set) when none or several.
std::optional<uint32_t> ChooseEncoder(const EncoderHost& host, const QString& text, QString& error);

// The subformat index of that encoder the text names ("v2" finds "VBR V2 (…)").
std::optional<uint32_t> ChooseSubformat(const EncoderHost& host, uint32_t encoder,
                                        const QString& text, QString& error);

// The system codec format for "-e system" (the saved one) or "-e system:TEXT" (the first
// format whose "codec: format" starts with TEXT), chosen into codecs; false with error set.
bool ChooseSystemCodecFormat(const QString& choice, const TSettings& settings, SystemCodecs& codecs,
                             QString& error);
inline bool IsSystemCodecChoice(const QString& choice) {
    return choice == QLatin1String("system") || choice.startsWith(QLatin1String("system:"));
}

} // namespace vx::cli
