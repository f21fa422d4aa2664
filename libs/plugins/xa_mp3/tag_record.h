#pragma once
// The tag record that ReadID3 hands out: the ten values the converter reads, taken from the
// tags FFmpeg finds in the file under whichever name the format gives them.

#include <string>
#include <utility>
#include <vector>

#include "decode/decoder_abi.h"

namespace vx::plugin {

// (key, value) as FFmpeg lists them, keys in lower case, the container's first.
using Metadata = std::vector<std::pair<std::string, std::string>>;

// The record's buffer: key, NUL, value, NUL, ... for each key with a value, in the fixed
// order Title, Number, Artist, Album, Year, Category, Comment, Copyright, URL, EncodedBy.
// Values are valid UTF-8 of at most XA_TAG_VALUE_LIMIT bytes, the whole at most
// XA_TAG_BUFFER_LIMIT bytes.
std::string TagBuffer(const Metadata& metadata);

// The record and its buffer in malloc'ed memory, as FreeTagRecord frees them; null when
// memory runs out.
XaTagRecord* NewTagRecord(const std::string& buffer);
void FreeTagRecord(XaTagRecord* record);

} // namespace vx::plugin
