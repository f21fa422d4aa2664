#pragma once
// The write ring (`TBuffer`): the recording job puts packets of up to ten blocks of audio
// or lead-in subcode; a writer thread of its own sends the cue sheet and writes the slots
// to the recorder in order. Writing starts once the ring has filled, or at Finish.
//
// Threads: the job puts and finishes; the writer thread talks to the recorder; a dialog
// may read the progress and cancel from a third.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "writer/recorder_ops.h"
#include "writer/track_table.h"

namespace vx {

inline constexpr size_t kWriteRingBytes = 16777216;
inline constexpr int kBlocksPerSlot = 10;
inline constexpr int kAudioBlockBytes = 2352;
inline constexpr int kRingSubcodeBlockBytes = 96;
inline constexpr int kLeadOutPhase = 170;

struct WriteProgress {
    bool leadIn = false;
    int phase = 0; // 0 lead-in, 1..count a track, 170 the lead-out
    double trackFraction = 0;
    double totalFraction = 0;
    bool finished = false;
    int64_t blocksWritten = 0;
    int64_t totalBlocks = 0;
};

class TBuffer {
public:
    TBuffer() = default;
    ~TBuffer(); // stops the writer thread; never writes what was not yet written
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    // False when the ring cannot be allocated. A size below one slot gives one slot.
    bool Start(RecorderOps& recorder, int32_t startLba, const TrackTable& tracks, int blocksPerSlot,
               size_t sizeBytes);
    bool PutAudio(const void* data, int blocks);
    bool PutSubcode(const void* data, int blocks);
    void SetLeadInStart(int32_t lba);
    WriteProgress GetProgress();
    // Stops writing; the cache is synchronised when anything reached the recorder. Only the
    // first call does anything.
    void Abort();
    // Waits until every slot is written, then synchronises the cache.
    bool Finish();

    void Cancel() { cancel_ = true; }
    bool CancelRequested() const { return cancel_; }
    // A write or the cue sheet failed, or the ring was aborted: final.
    bool Failed() const { return error_; }
    bool CueSheetFailed() const { return cueSheetFailed_; }
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    // Full slots / all slots, 0..1: how far the reading is ahead of the drive.
    double FillLevel();
    // Whether the writer ever found the ring empty after writing had begun.
    bool RanEmpty() const { return ranEmpty_; }

private:
    struct Slot {
        bool full = false;
        int blocks = 0;
        uint8_t* data = nullptr;
        bool subcode = false;
    };

    bool put(const void* data, int blocks, bool subcode);
    void releaseWriter(); // the start event
    void writerLoop();
    void stopWriter();

    RecorderOps* recorder_ = nullptr;
    std::unique_ptr<uint8_t[]> area_;
    size_t slotBytes_ = 0;
    std::vector<Slot> slots_;
    size_t putIndex_ = 0;
    int32_t audioLba_ = -150;
    std::atomic<int32_t> leadInLba_{0};
    TrackTable tracks_;
    int phase_ = 0;

    std::atomic<bool> error_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> cueSheetFailed_{false};
    std::atomic<bool> leadIn_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> wroteAnything_{false};
    std::atomic<bool> ranEmpty_{false};
    std::atomic<bool> finishing_{false};
    std::atomic<bool> aborted_{false};
    std::atomic<int64_t> blocksWritten_{0};

    std::mutex mutex_; // the slots' full flags and the start flag
    std::condition_variable changed_;
    bool started_ = false;
    std::thread writer_;
};

} // namespace vx
