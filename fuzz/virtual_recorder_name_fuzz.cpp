// Virtual recorder names come from the user's recorder list and the command line.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cd/virtual_recorder_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::VirtualRecorderOptions options;
    std::string error;
    const std::string name(reinterpret_cast<const char*>(data), size);
    // A name that parses must leave options within bounds: a non-empty path, and capacity, speed
    // and notReady within their stated limits.
    if (vx::ParseVirtualRecorderName(name, options, &error)) {
        if (options.path.empty() || options.capacity < 1 ||
            options.capacity > vx::kVirtualCapacity80 || options.speed < 1 ||
            options.speed > vx::kVirtualMaxSpeed || options.notReady > vx::kVirtualMaxNotReady)
            __builtin_trap();
    } else if (error.empty()) {
        // A refused name must always come with an error message.
        __builtin_trap();
    }
    return 0;
}
