#pragma once
// A bounded queue of PCM in front of an AudioOut, fed to the device by a thread of its own:
// the producer never blocks on the device, can hold it (pause) without losing what is
// queued, drop everything at once (flush), and learn how much has really been played.
// Plain C++ without Qt.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio_out.h"

namespace vx {

class AudioQueue {
public:
    // capacityBytes: the most that may wait; chunkBytes: what one device write takes.
    // Both are rounded down to whole 16-bit stereo frames.
    AudioQueue(std::unique_ptr<AudioOut> out, size_t capacityBytes, size_t chunkBytes);
    ~AudioQueue(); // drops what waits, stops the device and the thread
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    // Waits up to `timeout` until `bytes` fit. False on time-out or a failed device.
    bool WaitForRoom(size_t bytes, std::chrono::milliseconds timeout);
    // Queues whole frames as far as they fit; returns the bytes taken.
    size_t Push(const void* data, size_t bytes);
    // Waits up to `timeout` until everything pushed has been played. False on time-out.
    bool WaitUntilPlayed(std::chrono::milliseconds timeout);

    void Pause();
    void Resume();
    // Drops what waits and what the device holds; the played count starts again at 0.
    void Flush();

    // Gain applied as the audio goes to the device: 65535 leaves it untouched.
    void SetVolume(uint16_t volume);
    // Frames played since the start or the last Flush.
    uint64_t FramesPlayed() const;
    // The device refused a write; nothing more is played.
    bool Failed() const;

private:
    void feed();
    void applyVolume(std::vector<uint8_t>& chunk, uint16_t volume) const;

    std::unique_ptr<AudioOut> out_;
    const size_t capacity_;
    const size_t chunk_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<uint8_t> waiting_;
    bool paused_ = false;
    bool devicePaused_ = false;
    bool writing_ = false;  // the feeder is in a device write
    bool flushing_ = false; // no new write starts
    bool failed_ = false;
    bool quit_ = false;
    uint16_t volume_ = 65535;
    uint64_t playedBase_ = 0; // the device's played count at the last Flush
    std::thread feeder_;
};

} // namespace vx
