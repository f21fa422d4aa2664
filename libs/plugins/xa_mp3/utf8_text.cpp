/*
 * Repairs and shortens byte strings as UTF-8. ValidUtf8 walks the input and copies each sequence
 * that sequenceLength accepts. Where it accepts none, it writes U+FFFD for that one byte and
 * resumes at the next byte. CutUtf8 expects valid text and backs off over continuation bytes, so a
 * cut never splits a character.
 */
#include "utf8_text.h"

#include <cstdint>

namespace vx::plugin {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid sequence at the start of s, or 0.
size_t sequenceLength(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80)
        return 1;
    size_t n;
    uint32_t cp;
    // Lead bytes C0, C1 and F5 to FF are refused here; C0 and C1 could only start overlong
    // two-byte forms, so no later overlong check is needed for n == 2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n)
        return 0;
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (!continuation(b))
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF)
        return 0;
    return n;
}

} // namespace

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const size_t n = sequenceLength(bytes);
        if (n == 0) {
            out += kReplacement;
            bytes.remove_prefix(1);
        } else {
            out += bytes.substr(0, n);
            bytes.remove_prefix(n);
        }
    }
    return out;
}

std::string CutUtf8(std::string text, size_t limit) {
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // text[limit] is the first byte dropped; while it continues a character, that character's
    // earlier bytes are dropped too: "é" (C3 A9) cut at limit 1 leaves the empty string.
    while (end > 0 && continuation(static_cast<unsigned char>(text[end])))
        --end;
    text.resize(end);
    return text;
}

} // namespace vx::plugin
