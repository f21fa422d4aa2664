#pragma once
// The tags of an input file as FFmpeg reads them: the container's and the audio stream's
// (Vorbis comments sit on the stream, most other formats' tags on the container).

#include <functional>
#include <string>

#include "input_file.h"

namespace vx {

// Called with each key in lower case and its value as FFmpeg gives it.
using MetadataSink = std::function<void(const std::string& key, const std::string& value)>;

// Takes fd and lists the metadata of the extension's demuxer. Returns an AcdResult code,
// with the reason in *error.
int ListMetadata(InputFd fd, const std::string& extension, const MetadataSink& each,
                 std::string* error);

} // namespace vx
