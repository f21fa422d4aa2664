// The recorder list file is the user's to edit: any text must give names or problems.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cd/recorder_list.h"
#include "cd/virtual_recorder_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const vx::RecorderList list = vx::ParseRecorderList(text);
    if (list.names.size() > 32)
        __builtin_trap();
    for (const std::string& name : list.names)
        if (!vx::IsVirtualRecorderName(name) || name.size() > vx::kMaxRecorderLineLength)
            __builtin_trap();
    return 0;
}
