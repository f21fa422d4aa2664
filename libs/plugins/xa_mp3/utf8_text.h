#pragma once
// Tag values come from files as bytes that claim to be UTF-8. They leave the library as
// valid UTF-8 of a bounded length.

#include <string>
#include <string_view>

namespace vx::plugin {

// The text with every byte that does not belong to a valid UTF-8 sequence (overlong forms,
// surrogates and values past U+10FFFF included) replaced by U+FFFD.
std::string ValidUtf8(std::string_view bytes);

// At most limit bytes of valid UTF-8 text, never ending inside a character.
std::string CutUtf8(std::string text, size_t limit);

} // namespace vx::plugin
