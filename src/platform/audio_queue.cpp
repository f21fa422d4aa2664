/*
 * Carries PCM from a producer to an AudioOut through a byte deque guarded by one mutex and one
 * condition variable. The feeder thread alone calls Write, Pause and Resume on the device, outside
 * the lock and with writing_ set, so Flush and WaitUntilPlayed can wait for a call in progress.
 * Each change to the shared state notifies changed_, which wakes both the feeder and any waiting
 * producer.
 */
#include "platform/audio_queue.h"

#include <algorithm>
#include <cstring>

namespace vx {
namespace {
// One 16-bit stereo frame; wholeFrames(1023) gives 1020.
constexpr size_t kFrameBytes = 4;
size_t wholeFrames(size_t bytes) {
    return bytes / kFrameBytes * kFrameBytes;
}
} // namespace

// The capacity is at least one frame and the chunk lies between one frame and the capacity;
// feeder_ is the last member, so its thread starts only once the rest is built.
AudioQueue::AudioQueue(std::unique_ptr<AudioOut> out, size_t capacityBytes, size_t chunkBytes)
    : out_(std::move(out)), capacity_(std::max(wholeFrames(capacityBytes), kFrameBytes)),
      chunk_(std::clamp(wholeFrames(chunkBytes), kFrameBytes, capacity_)),
      feeder_([this] { feed(); }) {}

AudioQueue::~AudioQueue() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        waiting_.clear();
    }
    changed_.notify_all();
    // join waits out a write in progress, so the device is stopped only after the feeder has
    // finished with it.
    feeder_.join();
    out_->Stop();
}

bool AudioQueue::WaitForRoom(size_t bytes, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Capped at the capacity, so a request larger than the queue waits only until the queue is
    // empty.
    const size_t wanted = std::min(wholeFrames(bytes), capacity_);
    return changed_.wait_for(lock, timeout, [&] {
        return failed_ || capacity_ - waiting_.size() >= wanted;
    }) && !failed_;
}

size_t AudioQueue::Push(const void* data, size_t bytes) {
    size_t taken = 0;
    {
        std::lock_guard lock(mutex_);
        if (failed_)
            return 0;
        // Trailing bytes short of a frame are not taken: 6 bytes give 4.
        taken = std::min(wholeFrames(bytes), capacity_ - waiting_.size());
        const auto* p = static_cast<const uint8_t*>(data);
        waiting_.insert(waiting_.end(), p, p + taken);
    }
    changed_.notify_all();
    return taken;
}

bool AudioQueue::WaitUntilPlayed(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout,
                           [&] { return failed_ || (waiting_.empty() && !writing_); }))
        return false;
    // A failed device plays nothing more, so there is nothing left to wait for.
    if (failed_)
        return true;
    lock.unlock();
    // The null device has played a chunk when its write returns; a real one may still hold
    // its own buffer, which Drain plays out.
    return out_->Drain();
}

void AudioQueue::Pause() {
    {
        std::lock_guard lock(mutex_);
        paused_ = true;
    }
    changed_.notify_all();
}

void AudioQueue::Resume() {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    changed_.notify_all();
}

void AudioQueue::Flush() {
    std::unique_lock lock(mutex_);
    flushing_ = true;
    waiting_.clear();
    // flushing_ keeps the feeder from starting another write while this waits for the current one.
    changed_.wait(lock, [&] { return !writing_; });
    out_->Stop();
    // Stop also lets go of a held device; if the queue is still paused, the feeder sees the
    // mismatch and pauses it again.
    devicePaused_ = false;
    playedBase_ = out_->FramesPlayed();
    flushing_ = false;
    lock.unlock();
    changed_.notify_all();
}

void AudioQueue::SetVolume(uint16_t volume) {
    std::lock_guard lock(mutex_);
    volume_ = volume;
}

uint64_t AudioQueue::FramesPlayed() const {
    std::lock_guard lock(mutex_);
    const uint64_t played = out_->FramesPlayed();
    return played > playedBase_ ? played - playedBase_ : 0;
}

bool AudioQueue::Failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

void AudioQueue::applyVolume(std::vector<uint8_t>& chunk, uint16_t volume) const {
    if (volume == 65535)
        return;
    for (size_t i = 0; i + 1 < chunk.size(); i += 2) {
        int16_t s;
        std::memcpy(&s, &chunk[i], 2);
        // Scaled in 32 bits, so -32768 at volume 32768 gives -16384 without overflow.
        s = static_cast<int16_t>(int32_t{s} * volume / 65535);
        std::memcpy(&chunk[i], &s, 2);
    }
}

void AudioQueue::feed() {
    std::vector<uint8_t> chunk;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] {
            return quit_ || (!flushing_ && !failed_ &&
                             (paused_ != devicePaused_ || (!paused_ && !waiting_.empty())));
        });
        if (quit_)
            return;
        // Pause changes come before data, so a pause takes effect at the next chunk boundary.
        if (paused_ != devicePaused_) {
            // The device is held and let go by this thread only, between writes.
            devicePaused_ = paused_;
            const bool pause = devicePaused_;
            writing_ = true;
            lock.unlock();
            if (pause)
                out_->Pause(); // a real device plays out what it holds first
            else
                out_->Resume();
            lock.lock();
            writing_ = false;
            changed_.notify_all();
            continue;
        }
        const size_t n = std::min(chunk_, waiting_.size());
        chunk.assign(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(n));
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(n));
        const uint16_t volume = volume_;
        writing_ = true;
        lock.unlock();
        changed_.notify_all(); // room for the producer
        applyVolume(chunk, volume);
        const bool ok = out_->Write(chunk.data(), chunk.size());
        lock.lock();
        writing_ = false;
        // After a failed write the wait above never lets another write start, and the notify wakes
        // every waiter to see failed_.
        if (!ok)
            failed_ = true;
        changed_.notify_all();
    }
}

} // namespace vx
