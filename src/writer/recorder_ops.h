#pragma once
// What the write ring asks of a recorder: the session's cue sheet, the writes, the cache.
// The MMC device layer's recorders provide it; tests use recorders in memory.

#include <cstdint>

namespace vx {

class RecorderOps {
public:
    virtual ~RecorderOps() = default;
    virtual bool SendCueSheet() = 0;
    virtual bool ReadTrackInfo(int32_t& nextWritable, uint32_t& freeBlocks) = 0;
    virtual bool WriteAudio(int32_t lba, int blocks, const void* data) = 0;
    virtual bool WriteSubcode(int32_t lba, int blocks, const void* data) = 0;
    virtual bool SynchronizeCache() = 0;
    // The drive's buffer in KB; 0 when unknown.
    virtual uint32_t GetBufferSize() = 0;
};

} // namespace vx
