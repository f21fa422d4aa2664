#pragma once
// Signal dispositions the whole program starts with.

namespace vx {

// A write past the process's file-size limit (ulimit -f) then fails with EFBIG, which every
// writer reports like a full disk, instead of killing the program with files half-written.
void IgnoreFileSizeLimitSignal();

} // namespace vx
