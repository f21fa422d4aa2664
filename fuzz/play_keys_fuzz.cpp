// What a terminal sends `vexcord-cli play`, in reads of any size, and --from texts: every
// byte is either a key or passed over, nothing is held without bound.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cli/play_terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::cli::PlayKeyReader reader;
    size_t keys = 0;
    // The first byte chooses the read size, so sequences split at every place.
    const size_t step = size ? 1 + data[0] % 16 : 1;
    for (size_t i = 0; i < size; i += step) {
        const size_t n = std::min(step, size - i);
        keys += reader.Feed(reinterpret_cast<const char*>(data + i), n).size();
    }
    if (keys > size)
        std::abort();
    const auto sectors = vx::cli::ParsePlayTime(
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (sectors && *sectors > (99u * 60 + 59) * 75)
        std::abort();
    return 0;
}
