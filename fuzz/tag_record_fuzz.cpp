// Tag records from the decoding library: whatever bytes the buffer holds, reading values
// stays within the stated length.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "decode/tag_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A buffer of exactly the stated length, so reading past it is caught.
    std::vector<char> buffer(data, data + size);
    XaTagRecord record{};
    record.buffer = buffer.empty() ? nullptr : buffer.data();
    record.hasTags = 1;
    record.length = static_cast<uint32_t>(buffer.size());
    vx::CSongInfo song;
    vx::ApplyTagRecord(&record, song);
    if (song.title.size() > static_cast<qsizetype>(size))
        __builtin_trap();
    return 0;
}
