#pragma once
// What the recording job asks of a recorder beyond the ring's writes.

#include <atomic>
#include <cstdint>

#include "cd/cue_sheet_block.h"
#include "writer/recorder_ops.h"

namespace vx {

class RecordingDevice : public RecorderOps {
public:
    // kB/s; 0xFFFF: as fast as the drive can.
    virtual bool SetWriteSpeed(uint16_t kBps) = 0;
    virtual void SetCueSheet(bool testWrite, const CueSheetBlock& cueSheet) = 0;
    virtual bool ReadDiscInfo() = 0;
    // Minute, second and frame of the last session's lead-in start, as last read.
    virtual void GetLastLeadInStart(uint8_t& m, uint8_t& s, uint8_t& f) = 0;
    virtual bool LockVolume() = 0;
    virtual bool UnlockVolume() = 0;
    virtual bool Eject() = 0;
    // Lets a cancel end the recorder's waits for a busy drive; null for none.
    virtual void SetCancelFlag(const std::atomic<bool>* flag) = 0;
};

} // namespace vx
