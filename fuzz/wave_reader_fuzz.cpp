// WAV files come from anywhere: any bytes must be rejected with a code or read within bounds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/wave_reader.h"
#include "wave_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = vx::fuzz::InputFilePath(data, size);
    try {
        vx::CWaveReader reader(path.c_str());
        vx::tWAVEFORMATEX* format = nullptr;
        const int formatLength = reader.GetWaveFormat(format);
        // The whole record must be readable, whatever the chunk's length.
        volatile uint32_t sum = format->wFormatTag + format->nChannels + format->cbSize;
        const auto* bytes = reinterpret_cast<const uint8_t*>(format);
        for (int i = 0; i < formatLength; ++i)
            sum = sum + bytes[i];
        if (reader.GetLength() == 0 || reader.GetLength() > size)
            __builtin_trap();

        std::vector<uint8_t> buffer(4096);
        unsigned left = reader.GetLength();
        unsigned step = 1 + (size % 4000);
        while (left > 0) {
            const unsigned n = std::min(left, step);
            reader.Read(buffer.data(), n);
            left -= n;
            step = step * 3 % 4093 + 1;
        }
        try {
            reader.Read(buffer.data(), 1);
            __builtin_trap(); // nothing is left to read
        } catch (const vx::XWaveReader& e) {
            if (e.code != 2)
                __builtin_trap();
        }
    } catch (const vx::XWaveReader& e) {
        if (e.code < 1 || e.code > 6)
            __builtin_trap();
    }
    return 0;
}
