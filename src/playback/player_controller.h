#pragma once
// What the CD player's controls do: which track and position each asks the sound-card
// player for, and what the controls show as the player reports back. Free of widgets: the
// ripper page and `vexcord-cli play` drive it alike, on one thread.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "playback/player_events.h"

namespace vx {

class CDR;
class PlayerEngine;

// A row of the track list, in the order shown.
struct PlayerTrack {
    int number = 0;
    uint32_t start = 0;  // LBA
    uint32_t length = 0; // sectors
    bool data = false;
};

enum class PlayerControl { Play, Previous, Rewind, Forward, Next, Stop, Pause };
inline constexpr int kPlayerControls = 7;

struct PlayerDisplay {
    std::array<bool, kPlayerControls> enabled{true, false, false, false, false, false, false};
    bool pausePressed = false;
    QString status = QStringLiteral("Ready"); // status bar panel 0
    QString position;                         // status bar panel 2
    int sliderMaximum = 0;                    // seconds
    int sliderPosition = 0;
    bool enabledFor(PlayerControl c) const { return enabled[static_cast<size_t>(c)]; }
};

class PlayerController {
public:
    static constexpr uint32_t kSkipSectors = 750; // 10 seconds

    explicit PlayerController(PlayerEngine& player);

    // The drive the ripper page reads from (its index among the player's drives; the CDR
    // for the tray, may be null), its byte-order setting, and its rows as shown (again
    // whenever they are sorted or the disc changes).
    void SetDrive(int driveIndex, CDR* drive, bool swapByteOrder);
    void SetRows(std::vector<PlayerTrack> rows);

    void Play(int focusedRow); // -1: no row has the focus
    // Starts a row at a position within it (the command line's --from).
    void PlayRowAt(int row, uint32_t sectors);
    void Previous();
    void Next();
    void Rewind();
    void Forward();
    void Stop();
    void Pause();
    void Eject();
    void CloseTray();

    // Volume slider: position of maximum.
    void SetVolume(int position, int maximum);
    int VolumePosition(int maximum) const;

    // Position slider. A change by the user asks for the seek timer (100 ms, restarted by
    // every change); the seek happens when it fires with the button up, or when the button
    // is released.
    void SliderChangedByUser(int seconds);
    void SliderPressed();
    void SliderReleased();
    void SeekTimerElapsed();
    std::function<void()> startSeekTimer;

    // A player event, handed over on this controller's thread.
    void OnPlayerEvent(PlayerEvent event, uint32_t value);

    const PlayerDisplay& Display() const { return display_; }
    std::function<void()> displayChanged;
    // The row of the track playing or last played; -1 when none.
    int CurrentRow() const;

private:
    bool startRow(int row, uint32_t sectors);
    void showIdle();
    void showPlaying();
    void seekTo(int seconds);
    void changed();

    PlayerEngine& player_;
    int driveIndex_ = -1;
    CDR* drive_ = nullptr;
    bool swapByteOrder_ = false;
    std::vector<PlayerTrack> rows_;
    PlayerDisplay display_;
    bool dragging_ = false;
    bool buttonHeld_ = false;
    int pendingSeek_ = -1; // seconds; a change the user made that has not been sought yet
};

} // namespace vx
