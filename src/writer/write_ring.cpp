/*
 * Splits one allocation into equal slots that form a ring. put fills them in turn at putIndex_,
 * and a writer thread, once released, sends the cue sheet and writes the slots in the same
 * circular order, clearing their full flags. mutex_ guards the full flags and started_, and
 * changed_ wakes both sides. Every wait also times out after kPoll, so the atomic flags that are
 * set without the lock (error_, cancel_, stop_) are still noticed. Start must come first, and then
 * Finish or Abort.
 */
#include "writer/write_ring.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace vx {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);

} // namespace

TBuffer::~TBuffer() {
    stopWriter();
}

bool TBuffer::Start(RecorderOps& recorder, int32_t startLba, const TrackTable& tracks,
                    int blocksPerSlot, size_t sizeBytes) {
    // Refuses while a writer thread exists or when a slot would hold no block.
    if (writer_.joinable() || blocksPerSlot < 1)
        return false;
    recorder_ = &recorder;
    audioLba_ = startLba;
    tracks_ = tracks;
    slotBytes_ = static_cast<size_t>(blocksPerSlot) * kAudioBlockBytes;
    // Example: 16777216 bytes with 10 blocks per slot (23520 bytes each) gives 713 slots, and the
    // remainder is not allocated.
    const size_t count = std::max<size_t>(1, sizeBytes / slotBytes_);
    area_.reset(new (std::nothrow) uint8_t[count * slotBytes_]);
    if (!area_)
        return false;
    slots_.assign(count, Slot{});
    for (size_t i = 0; i < count; ++i)
        slots_[i].data = area_.get() + i * slotBytes_;
    try {
        writer_ = std::thread([this] { writerLoop(); });
    } catch (...) {
        return false;
    }
    return true;
}

void TBuffer::releaseWriter() {
    {
        std::lock_guard lock(mutex_);
        started_ = true;
    }
    changed_.notify_all();
}

bool TBuffer::PutAudio(const void* data, int blocks) {
    return put(data, blocks, false);
}

bool TBuffer::PutSubcode(const void* data, int blocks) {
    leadIn_ = true;
    return put(data, blocks, true);
}

// A subcode block is 96 bytes and an audio block is 2352 bytes, and a packet must fit one slot. So
// 10 subcode blocks (960 bytes) fit, while 11 audio blocks in a 10-block slot (25872 bytes) are
// refused.
bool TBuffer::put(const void* data, int blocks, bool subcode) {
    const size_t bytes =
        static_cast<size_t>(blocks) * (subcode ? kRingSubcodeBlockBytes : kAudioBlockBytes);
    if (error_ || slots_.empty() || blocks < 1 || bytes > slotBytes_)
        return false;
    if (cancel_) {
        Abort();
        return false;
    }
    Slot& slot = slots_[putIndex_];
    {
        std::unique_lock lock(mutex_);
        while (slot.full) {
            // The ring is full: writing may begin.
            if (!started_) {
                started_ = true;
                changed_.notify_all();
            }
            changed_.wait_for(lock, kPoll);
            if (error_)
                return false;
            if (cancel_) {
                lock.unlock();
                Abort();
                return false;
            }
        }
    }
    // An empty slot is the producer's alone.
    std::memcpy(slot.data, data, bytes);
    {
        std::lock_guard lock(mutex_);
        slot.blocks = blocks;
        slot.subcode = subcode;
        slot.full = true;
    }
    changed_.notify_all();
    // Wraps the same way writerLoop walks the slots, so the slots are written in the order they
    // were put.
    putIndex_ = (putIndex_ + 1) % slots_.size();
    return true;
}

void TBuffer::SetLeadInStart(int32_t lba) {
    leadInLba_ = lba;
}

// Waits for the start event or a stop. The audio address starts at audioLba_ (-150 unless Start
// set it), and the lead-in address starts at whatever SetLeadInStart gave before writing began.
void TBuffer::writerLoop() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_ || stop_; });
    }
    // Stopped before it began: the recorder has been told nothing.
    if (stop_)
        return;
    if (!recorder_->SendCueSheet()) {
        cueSheetFailed_ = true;
        error_ = true;
    }
    int32_t nextWritable = 0;
    uint32_t freeBlocks = 0;
    recorder_->ReadTrackInfo(nextWritable, freeBlocks);
    int32_t audioLba = audioLba_;
    int32_t leadInLba = leadInLba_;
    for (size_t i = 0;; i = (i + 1) % slots_.size()) {
        Slot& slot = slots_[i];
        {
            std::unique_lock lock(mutex_);
            // After an error no further slot is written; the thread only waits here until stop_ is
            // set. The ring counts as having run empty only after a first write and before Finish.
            while (!stop_ && (!slot.full || error_)) {
                if (!slot.full && wroteAnything_ && !finishing_)
                    ranEmpty_ = true;
                changed_.wait_for(lock, kPoll);
            }
            if (stop_)
                return;
        }
        bool ok;
        if (slot.subcode) {
            ok = recorder_->WriteSubcode(leadInLba, slot.blocks, slot.data);
            leadInLba += slot.blocks;
        } else {
            ok = recorder_->WriteAudio(audioLba, slot.blocks, slot.data);
            audioLba += slot.blocks;
            // Only audio that was written successfully counts toward the progress; lead-in subcode
            // does not.
            if (ok)
                blocksWritten_ += slot.blocks;
        }
        wroteAnything_ = true;
        {
            std::lock_guard lock(mutex_);
            if (ok)
                slot.full = false;
            else
                error_ = true; // what is left stays unwritten
        }
        changed_.notify_all();
    }
}

void TBuffer::stopWriter() {
    // Releasing first wakes a writer that is still waiting for the start event, so that join
    // cannot block forever.
    releaseWriter();
    stop_ = true;
    changed_.notify_all();
    if (writer_.joinable())
        writer_.join();
}

void TBuffer::Abort() {
    // exchange lets only the first caller through. error_ is set only after the thread has been
    // joined.
    if (aborted_.exchange(true))
        return;
    stopWriter();
    // A session that never received a block is left alone.
    if (wroteAnything_ && recorder_)
        recorder_->SynchronizeCache();
    error_ = true;
}

bool TBuffer::Finish() {
    // finishing_ keeps the last slots from counting as the ring running empty. releaseWriter
    // starts a writer for a recording too short to have filled the ring.
    finishing_ = true;
    releaseWriter();
    {
        std::unique_lock lock(mutex_);
        for (const Slot& slot : slots_) {
            // The slots are checked in index order, and each one is waited on until it is empty.
            // An error, or a writer thread that is gone, ends the wait.
            while (slot.full && !error_ && writer_.joinable())
                changed_.wait_for(lock, kPoll);
            if (error_)
                break;
        }
    }
    stop_ = true;
    changed_.notify_all();
    if (writer_.joinable())
        writer_.join();
    if (error_ || !recorder_)
        return false;
    if (!recorder_->SynchronizeCache()) {
        error_ = true;
        return false;
    }
    finished_ = true;
    return true;
}

// Example: 356 full slots out of 713 give about 0.5.
double TBuffer::FillLevel() {
    std::lock_guard lock(mutex_);
    if (slots_.empty())
        return 0;
    size_t full = 0;
    for (const Slot& s : slots_)
        full += s.full;
    return double(full) / double(slots_.size());
}

WriteProgress TBuffer::GetProgress() {
    WriteProgress p;
    p.leadIn = leadIn_;
    p.blocksWritten = blocksWritten_;
    p.totalBlocks = tracks_.total;
    p.finished = finished_;
    const int count = std::clamp(tracks_.count, 0, kMaxRecordedTracks);
    // phase_ moves forward at most one step per call. It moves once the written blocks reach the
    // start of the next track, but only when the drive reports no buffer or fewer buffered bytes
    // than were written. From the last track it moves to the lead-out (170).
    if (phase_ != kLeadOutPhase && phase_ <= count &&
        p.blocksWritten >= tracks_.start[static_cast<size_t>(phase_) + 1]) {
        // A block the drive holds in its buffer is not on the disc yet.
        const int64_t bufferBytes =
            static_cast<int64_t>(recorder_ ? recorder_->GetBufferSize() : 0) * 1024;
        if (bufferBytes == 0 || bufferBytes < p.blocksWritten * kAudioBlockBytes)
            phase_ = phase_ >= count ? kLeadOutPhase : phase_ + 1;
    }
    p.phase = phase_;
    // Example: a track that starts at block 1000 and is 500 blocks long, with 1249 blocks written,
    // gives (1249-1000+1)/500 = 0.5.
    if (phase_ >= 1 && phase_ <= count && tracks_.length[static_cast<size_t>(phase_)] > 0)
        p.trackFraction =
            std::clamp(double(p.blocksWritten - tracks_.start[static_cast<size_t>(phase_)] + 1) /
                           tracks_.length[static_cast<size_t>(phase_)],
                       0.0, 1.0);
    // During the lead-in (phase 0) the total fraction stays 0.
    if (phase_ != 0 && p.totalBlocks > 0)
        p.totalFraction = std::clamp(double(p.blocksWritten) / double(p.totalBlocks), 0.0, 1.0);
    return p;
}

} // namespace vx
