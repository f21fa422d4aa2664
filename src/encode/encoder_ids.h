#pragma once
// Short ids for the encoder plug-ins, as the command line names them, and resolving what a
// user typed after "-e" (an index, a short id or the start of an encoder's name).

#include <QString>
#include <optional>

#include "encode/encoder_host.h"

namespace vx {

// "mp3", "flac", ... for a plug-in file name such as "xa_flacenc.so"; empty when unknown.
QString EncoderShortId(const std::string& fileName);

// The table index the text names, or nothing (with the reason in error).
std::optional<uint32_t> ResolveEncoder(const EncoderHost& host, const QString& text,
                                       QString* error = nullptr);

} // namespace vx
