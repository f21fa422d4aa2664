/*
 * Plays a CD track through a sound output, on one worker thread for each playing. StartPlayback
 * opens the output and starts run. If a thread is already playing, StartPlayback instead hands
 * that thread a jump request. TogglePause and StopPlayback only flip flags under mutex_ and signal
 * changed_. run reads sectors from the drive into an AudioQueue, reports positions from the frames
 * the device has played, and at the end clears the shared state and sends one closing event.
 * threadAlive_ lets a later start wait for that thread before joining it.
 */
#include "playback/sound_card_player.h"

#include <algorithm>
#include <cstring>

#include "cd/cdr.h"
#include "platform/audio_queue.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kFramesPerSector = 588;
constexpr size_t kBufferBytes = size_t{SoundCardPlayer::kSectorsPerBuffer} * kSectorBytes;
// How long the thread waits for the device before it looks at its flags again.
constexpr auto kPoll = 50ms;
// Moves that come quickly one after another are taken together.
constexpr auto kJumpSettle = 300ms;
// A start waits this long for the previous playing to end.
constexpr auto kEndWait = 2s;

void swapBytes(uint8_t* data, size_t bytes) {
    // Swaps each pair of bytes, reversing the byte order of 16-bit samples; an odd last byte is
    // left as it is.
    for (size_t i = 0; i + 1 < bytes; i += 2)
        std::swap(data[i], data[i + 1]);
}

} // namespace

SoundCardPlayer::SoundCardPlayer(std::vector<CDR*> drives, OutputOpener openOutput,
                                 PlayerObserver* observer)
    : drives_(std::move(drives)), openOutput_(std::move(openOutput)), observer_(observer) {}

SoundCardPlayer::~SoundCardPlayer() {
    {
        std::lock_guard lock(mutex_);
        // run sees stopRequested_ at the top of its loop once it wakes on changed_ or its poll
        // expires, so the join below can end.
        stopRequested_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// Waits up to kEndWait for run to clear threadAlive_ after its last event, then joins. False
// leaves the old thread unjoined in thread_.
bool SoundCardPlayer::waitForThreadEnd(std::unique_lock<std::mutex>& lock) {
    if (!thread_.joinable())
        return true;
    // The old thread needs the lock to end: wait without holding it.
    if (!changed_.wait_for(lock, kEndWait, [&] { return !threadAlive_; }))
        return false;
    lock.unlock();
    thread_.join();
    lock.lock();
    return true;
}

bool SoundCardPlayer::StartPlayback(const PlaybackRequest& request) {
    std::unique_lock lock(mutex_);
    if (request.drive < 0 || static_cast<size_t>(request.drive) >= drives_.size() ||
        !drives_[static_cast<size_t>(request.drive)]) {
        lastError_ = "There is no such drive.";
        return false;
    }
    // While playing and not stopping, a start becomes a jump for the running thread. currentTrack_
    // changes at once, so CurrentRow follows the new row straight away.
    if (playing_ && !stopRequested_) {
        jump_ = request;
        jumpRequested_ = true;
        currentTrack_ = request.track;
        // A second skip made before the thread moves counts from this one.
        played_ = request.position;
        lock.unlock();
        changed_.notify_all();
        return true;
    }
    // Reached when nothing plays or a stop is pending. The old thread must end before thread_ can
    // take a new one.
    if (!waitForThreadEnd(lock)) {
        lastError_ = "The track playing before has not stopped yet.";
        return false;
    }
    std::string error;
    std::unique_ptr<AudioOut> out = openOutput_(&error);
    if (!out) {
        lastError_ = error.empty() ? "No sound output could be opened." : error;
        return false;
    }
    // A new playing never starts paused, whatever happened to the one before.
    paused_ = false;
    stopRequested_ = false;
    jumpRequested_ = false;
    playing_ = true;
    // Set before the thread starts, so a waitForThreadEnd made right after this cannot pass early.
    threadAlive_ = true;
    currentTrack_ = request.track;
    played_ = request.position;
    lastError_.clear();
    thread_ = std::thread(&SoundCardPlayer::run, this, std::move(out), request);
    return true;
}

void SoundCardPlayer::TogglePause() {
    {
        std::lock_guard lock(mutex_);
        paused_ = !paused_;
    }
    changed_.notify_all();
}

void SoundCardPlayer::StopPlayback() {
    {
        std::lock_guard lock(mutex_);
        // A stop made while nothing plays leaves no flag behind.
        if (playing_)
            stopRequested_ = true;
    }
    changed_.notify_all();
}

int SoundCardPlayer::CurrentTrack() const {
    std::lock_guard lock(mutex_);
    return currentTrack_;
}

bool SoundCardPlayer::Playing() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

bool SoundCardPlayer::Paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

uint32_t SoundCardPlayer::PlayedPosition() const {
    return played_;
}

void SoundCardPlayer::SetVolume(uint16_t volume) {
    volume_ = volume;
}

uint16_t SoundCardPlayer::Volume() const {
    return volume_;
}

std::string SoundCardPlayer::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void SoundCardPlayer::notify(PlayerEvent event, uint32_t value) {
    if (observer_)
        observer_->PlayerNotify(event, value);
}

void SoundCardPlayer::run(std::unique_ptr<AudioOut> out, PlaybackRequest request) {
    auto queue =
        std::make_unique<AudioQueue>(std::move(out), kBuffers * kBufferBytes, kBufferBytes);
    CDR* drive = drives_[static_cast<size_t>(request.drive)];
    drive->PrepareAudioRead();
    notify(PlayerEvent::Playing, static_cast<uint32_t>(request.track));

    std::vector<uint8_t> buffer(kBufferBytes);
    uint32_t position = request.position; // sectors read
    uint32_t base = request.position;     // where the device's count of played frames starts
    // A start at or past the length reads nothing; run only waits for the empty queue to finish
    // playing.
    bool endReached = position >= request.length;
    uint32_t shown = UINT32_MAX;
    // The position shown is what the device has played, not what was read ahead of it.
    const auto showPosition = [&] {
        // Played frames count from base, where this stretch of playing began: from sector 1000
        // with 5880 frames played, it shows 1010 (588 frames to a sector).
        const uint64_t played = base + queue->FramesPlayed() / kFramesPerSector;
        const auto now = static_cast<uint32_t>(std::min<uint64_t>(played, request.length));
        {
            std::lock_guard lock(mutex_);
            // Left alone while a jump waits, so played_ keeps the target that StartPlayback set.
            if (!jumpRequested_)
                played_ = now;
        }
        if (now != shown) {
            shown = now;
            notify(PlayerEvent::Position, now);
        }
    };

    Ending ending = Ending::Stopped;
    for (;;) {
        queue->SetVolume(volume_);
        std::unique_lock lock(mutex_);
        if (jumpRequested_) {
            lock.unlock();
            // The audio queued for the old position is dropped, with the lock released while the
            // queue does so.
            queue->Flush();
            lock.lock();
            // Settles quick moves. Each new jump restarts the 300 ms wait, and only the last
            // request is played.
            while (jumpRequested_ && !stopRequested_) {
                request = jump_;
                jumpRequested_ = false;
                changed_.wait_for(lock, kJumpSettle,
                                  [&] { return stopRequested_ || jumpRequested_; });
            }
            // A stop during the settling goes back to the top of the loop, where the stop check
            // breaks out.
            if (stopRequested_)
                continue;
            lock.unlock();
            CDR* next = drives_[static_cast<size_t>(request.drive)];
            // A jump may name another drive, which is then made ready for audio reads.
            if (next != drive) {
                drive = next;
                drive->PrepareAudioRead();
            }
            position = base = request.position;
            endReached = position >= request.length;
            played_ = base;
            shown = UINT32_MAX;
            continue;
        }
        if (stopRequested_)
            break;
        if (paused_) {
            lock.unlock();
            notify(PlayerEvent::Paused, 0);
            queue->Pause();
            lock.lock();
            // Paused is sent before the device pauses. Playing is sent with 0 only after the
            // device resumes.
            changed_.wait(lock, [&] { return !paused_ || stopRequested_; });
            if (stopRequested_)
                continue;
            lock.unlock();
            queue->Resume();
            notify(PlayerEvent::Playing, 0);
            continue;
        }
        lock.unlock();

        if (queue->Failed()) {
            ending = Ending::Failed;
            break;
        }
        if (endReached) {
            // Everything is read: the track ends when the device has played it.
            const bool played = queue->WaitUntilPlayed(kPoll);
            if (queue->Failed()) {
                ending = Ending::Failed;
                break;
            }
            showPosition();
            if (played) {
                ending = Ending::Finished;
                break;
            }
            continue;
        }
        // The last read takes only what is left of the track.
        const uint32_t n = std::min(kSectorsPerBuffer, request.length - position);
        const size_t bytes = size_t{n} * kSectorBytes;
        // When there is no room within kPoll, the position is shown and the loop goes round to
        // check the flags before trying again.
        if (!queue->WaitForRoom(bytes, kPoll)) {
            showPosition();
            continue;
        }
        if (drive->ReadAudio(request.start + position, n, buffer.data()) != 0) {
            // One attempt, as a CD player would: a sector that cannot be read is silence.
            readErrors_ += n;
            std::memset(buffer.data(), 0, bytes);
        }
        if (request.swapByteOrder)
            swapBytes(buffer.data(), bytes);
        queue->Push(buffer.data(), bytes);
        position += n;
        endReached = position >= request.length;
        showPosition();
    }

    // Stopping and failure drop whatever audio is still queued.
    if (ending != Ending::Finished)
        queue->Flush();
    queue.reset(); // the device is closed before anyone hears that playing ended
    {
        std::lock_guard lock(mutex_);
        playing_ = false;
        stopRequested_ = false;
        jumpRequested_ = false;
        // A finished track stays current, so the controller can find the row after it.
        if (ending != Ending::Finished)
            currentTrack_ = kNoTrack;
        if (ending == Ending::Failed)
            lastError_ = "The sound output failed.";
    }
    notify(ending == Ending::Finished  ? PlayerEvent::TrackFinished
           : ending == Ending::Stopped ? PlayerEvent::Stopped
                                       : PlayerEvent::Failed,
           0);
    {
        std::lock_guard lock(mutex_);
        // threadAlive_ goes false only after the closing event, and waitForThreadEnd waits for
        // that, so a new start cannot overlap this notify.
        threadAlive_ = false;
    }
    changed_.notify_all();
}

} // namespace vx
