#pragma once
// The demuxer for each input extension. The demuxer is never guessed from the contents, so
// no playlist, concatenation or network format can ever be chosen by a file.

#include <string>

namespace vx {

// extension with or without its dot, any case (".MP3", "mp3"); null when unknown.
const char* DemuxerForExtension(const std::string& extension);

} // namespace vx
