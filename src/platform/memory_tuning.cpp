#include "platform/memory_tuning.h"

#include <malloc.h>

namespace vx {

void KeepLargeBlocksMapped() {
    constexpr int kMapFrom = 4 << 20;
    // Fixing the first limit fixes this one too, at a default small enough to hand memory
    // back after nearly every block, which costs page faults by the thousand.
    constexpr int kTrimFrom = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kMapFrom);
    mallopt(M_TRIM_THRESHOLD, kTrimFrom);
}

} // namespace vx
