// Simulated-drive names come from the user's drive list and the command line.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xacdda::SimOptions options;
    std::string error;
    const std::string name(reinterpret_cast<const char*>(data), size);
    // A parsed name must give ordered ranges and a non-empty image; a refusal must explain itself.
    if (xacdda::ParseSimName(name, options, &error)) {
        for (const auto& range : options.errors)
            if (range.last < range.first)
                __builtin_trap();
        for (const auto& range : options.garbles)
            if (range.last < range.first)
                __builtin_trap();
        // More than 64 garble ranges from any name means the parser's limit did not hold.
        if (options.garbles.size() > 64)
            __builtin_trap();
        if (options.image.empty())
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
