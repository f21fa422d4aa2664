#pragma once
// The tag fields as Vorbis comment names and values (Ogg Vorbis, FLAC, Opus); empty
// values are left out.

#include <string>
#include <utility>
#include <vector>

#include "plugin_kit.h"

namespace vx::plugin {

std::vector<std::pair<std::string, std::string>> VorbisComments(const TagFields& fields);

} // namespace vx::plugin
