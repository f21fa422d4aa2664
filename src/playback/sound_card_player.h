#pragma once
// Plays a CD track through the sound card: read digitally from the drive on a thread of its
// own, queued to the sound output 3.2 seconds ahead, with pause, stop and jumps to another
// position or track, and events to an observer.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_out.h"
#include "playback/player_events.h"

namespace vx {

class CDR;

struct PlaybackRequest {
    int drive = 0;         // index into the player's drives
    int track = 0;         // track number, reported in the start event
    uint32_t start = 0;    // track start LBA
    uint32_t position = 0; // sectors into the track to start at
    uint32_t length = 0;   // track length in sectors
    bool swapByteOrder = false;
};

// The part of the player the controls use (the controller works against it).
class PlayerEngine {
public:
    virtual ~PlayerEngine() = default;
    virtual bool StartPlayback(const PlaybackRequest& request) = 0;
    virtual void TogglePause() = 0;
    virtual void StopPlayback() = 0;
    virtual int CurrentTrack() const = 0;
    virtual bool Playing() const = 0;
    // Sectors into the current track the device has played.
    virtual uint32_t PlayedPosition() const = 0;
    virtual void SetVolume(uint16_t volume) = 0;
    virtual uint16_t Volume() const = 0;
};

class SoundCardPlayer : public PlayerEngine {
public:
    // Opens the sound output for one playing; null with the reason when it cannot.
    using OutputOpener = std::function<std::unique_ptr<AudioOut>(std::string* error)>;

    // 30 buffers of 8 sectors wait for the device.
    static constexpr uint32_t kSectorsPerBuffer = 8;
    static constexpr uint32_t kBuffers = 30;

    SoundCardPlayer(std::vector<CDR*> drives, OutputOpener openOutput, PlayerObserver* observer);
    ~SoundCardPlayer() override; // stops and waits for the thread
    SoundCardPlayer(const SoundCardPlayer&) = delete;
    SoundCardPlayer& operator=(const SoundCardPlayer&) = delete;

    // The four operations come from one thread (the window's, or the command line's).
    // While a track plays, a start moves the playing thread there; otherwise a new one
    // starts. False when nothing could start (the reason in LastError).
    bool StartPlayback(const PlaybackRequest& request) override;
    void TogglePause() override;
    void StopPlayback() override;
    int CurrentTrack() const override;
    bool Playing() const override;
    bool Paused() const;
    uint32_t PlayedPosition() const override;
    void SetVolume(uint16_t volume) override;
    uint16_t Volume() const override;

    // Sectors that could not be read since the player was made (played as silence).
    uint32_t ReadErrors() const { return readErrors_; }
    std::string LastError() const;

private:
    enum class Ending { Stopped, Finished, Failed };
    void run(std::unique_ptr<AudioOut> out, PlaybackRequest request);
    void notify(PlayerEvent event, uint32_t value);
    bool waitForThreadEnd(std::unique_lock<std::mutex>& lock);

    std::vector<CDR*> drives_;
    OutputOpener openOutput_;
    PlayerObserver* observer_;

    mutable std::mutex mutex_; // the playback lock
    std::condition_variable changed_;
    bool playing_ = false;
    bool stopRequested_ = false;
    bool paused_ = false;
    bool jumpRequested_ = false;
    PlaybackRequest jump_;
    int currentTrack_ = kNoTrack;
    bool threadAlive_ = false;
    std::string lastError_;
    std::thread thread_;

    std::atomic<uint32_t> played_{0};
    std::atomic<uint16_t> volume_{65535};
    std::atomic<uint32_t> readErrors_{0};
};

} // namespace vx
