/*
 * Builds the write-speed table by probing rising requests through a caller-supplied function and
 * filing each distinct reported speed under its rounded X-rating.
 */
#include "cd/write_speed_table.h"

#include <cmath>

namespace vx {

namespace {
constexpr double kOneX = 176.4;
}

int BuildWriteSpeedTable(uint16_t maxWriteSpeed, const WriteSpeedProbe& probe,
                         WriteSpeedTable& table) {
    table.fill(0);
    if (maxWriteSpeed == 0)
        return 0;
    int count = 0;
    for (int x = 1; x <= 132; ++x) {
        // Requests rise in steps of 88.2 kB/s. A reply moves x forward: for x = 1, request 88 and
        // reply 177 gives n = 1, x becomes 2, then 3 after ++x.
        const uint16_t request = uint16_t(x * 88.2);
        const uint16_t actual = probe(request);
        // Rounded, not truncated: drives report 1411 for 8 X and 177 for 1 X.
        int n = int(std::lround(actual / kOneX));
        if (actual != 0 && n == 0)
            n = 1;
        n = n > 255 ? 255 : n;
        if (x < n)
            x = n;
        if (x < actual / kOneX)
            x = int(actual / kOneX + 1);
        // Only the first reply for each n is kept.
        if (actual != 0 && table[size_t(n)] == 0) {
            table[size_t(n)] = actual;
            ++count;
        }
    }
    table[0] = uint16_t(count);
    return count;
}

} // namespace vx
