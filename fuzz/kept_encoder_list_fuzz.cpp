// The kept list of FFmpeg's encoder names, read from the user's cache folder at start-up:
// whatever it holds, reading it stays within bounds, and what it answers obeys the limits.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ffmpeg_encoder_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // "/" always exists, so a list may pass every identity check it names.
    const auto names = vx::ParseKeptEncoderList(text, "/", "");
    if (names) {
        if (size > vx::kMaxKeptListBytes)
            __builtin_trap();
        for (const std::string& name : *names)
            if (name.empty() || name.size() > vx::kMaxEncoderNameBytes)
                __builtin_trap();
    }
    return 0;
}
