// What a host sends the virtual recorder: any command blocks and parameter data must get
// an answer with sense, never a crash, and keep the answer inside the host's buffer.
// Input: records of [CDB length][CDB][direction][data length, 2 bytes][data].

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "cd/virtual_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        char name[] = "/tmp/vexcord-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    std::string error;
    auto recorder = vx::VirtualRecorder::Open(
        "virtual:" + folder + "/disc?media=cdrw&blocks=2000&not-ready=1", &error);
    if (!recorder)
        __builtin_trap();
    size_t at = 0;
    while (at + 4 <= size) {
        const size_t cdbLength = data[at] % 17;
        if (at + 1 + cdbLength + 3 > size)
            break;
        const uint8_t* cdb = data + at + 1;
        at += 1 + cdbLength;
        const auto direction = vx::ScsiDirection(data[at] % 3);
        size_t length = size_t(data[at + 1] << 8 | data[at + 2]);
        at += 3;
        std::vector<uint8_t> buffer(length + 16, 0xEE);
        if (direction == vx::ScsiDirection::Out) {
            length = std::min(length, size - at);
            buffer.assign(data + at, data + at + length);
            buffer.resize(length + 16, 0xEE);
            at += length;
        } else if (direction == vx::ScsiDirection::None) {
            length = 0;
        }
        const vx::ScsiResult r = recorder->Execute(cdbLength ? cdb : nullptr, cdbLength, direction,
                                                   buffer.data(), length, 1000);
        if (r.transferred > length)
            __builtin_trap();
        for (size_t i = length; i < buffer.size(); ++i)
            if (buffer[i] != 0xEE)
                __builtin_trap();
        if (r.status == vx::kScsiCheckCondition && (r.sense[2] & 0x0F) == 0)
            __builtin_trap();
    }
    // Leave the disc blank for the next input.
    const uint8_t blank[12] = {0xA1, 0x01};
    recorder->Execute(blank, 12, vx::ScsiDirection::None, nullptr, 0, 1000);
    return 0;
}
