#pragma once
// What the sound-card player tells the window (or the command line) as it plays.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace vx {

enum class PlayerEvent : uint32_t {
    Playing = 0,       // value: the track number at a start, 0 when a pause ends
    Stopped = 1,       // stopped by request; the current track is now kNoTrack
    TrackFinished = 2, // played to its end
    Paused = 3,
    Position = 4, // value: sectors into the track the device has played
    Failed = 5,   // the sound output failed; playing has ended (current track kNoTrack)
};

inline constexpr int kNoTrack = 0xFFFF;

// Called on the playback thread: queue it, never call the player back from here.
class PlayerObserver {
public:
    virtual ~PlayerObserver() = default;
    virtual void PlayerNotify(PlayerEvent event, uint32_t value) = 0;
};

struct PlayerNotification {
    PlayerEvent event;
    uint32_t value;
};

// An observer that keeps the events for a thread that takes them in its own time.
class PlayerEventQueue : public PlayerObserver {
public:
    void PlayerNotify(PlayerEvent event, uint32_t value) override {
        {
            std::lock_guard lock(mutex_);
            events_.push_back({event, value});
        }
        arrived_.notify_all();
    }
    // The next event, waiting up to `timeout` for one.
    std::optional<PlayerNotification> Next(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, timeout, [&] { return !events_.empty(); }))
            return std::nullopt;
        const PlayerNotification n = events_.front();
        events_.pop_front();
        return n;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<PlayerNotification> events_;
};

} // namespace vx
