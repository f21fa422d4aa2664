// The CD writer reads WAV files the user picks: any bytes must be rejected with a code or
// read within bounds, and a rewound source must deliver the same audio again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/cdw_wave_reader.h"
#include "wave_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = vx::fuzz::InputFilePath(data, size);
    try {
        vx::CDWCWaveReader source(path.c_str());
        const unsigned length = source.GetLength();
        if (length == 0 || length > size)
            __builtin_trap();
        std::vector<uint8_t> first(length), second(length);
        const unsigned half = length / 2;
        source.Read(first.data(), half);
        source.Read(nullptr, vx::CDWCWaveReader::kStopRead);
        source.Read(first.data() + half, length - half);
        source.Rewind();
        source.Read(second.data(), length);
        if (first != second)
            __builtin_trap();
        try {
            source.Read(first.data(), 1);
            __builtin_trap();
        } catch (const vx::CDWXWaveReader& e) {
            if (e.code != 2)
                __builtin_trap();
        }
    } catch (const vx::CDWXWaveReader& e) {
        if (e.code < 1 || e.code > 6)
            __builtin_trap();
    }
    return 0;
}
