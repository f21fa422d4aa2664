#pragma once
// How the process's allocator treats large blocks.

namespace vx {

// Blocks of 4 MiB and more get mappings of their own, given back when freed. By default
// glibc raises that limit to the largest block freed so far: the error recovery frees an
// 11 MB table after every track, and from then on each new table came from the heap,
// written over in full and kept there - some 10 MB more for the rest of the run. Call
// first thing in main.
void KeepLargeBlocksMapped();

} // namespace vx
