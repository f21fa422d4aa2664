/*
 * Turns the player's buttons and sliders, together with the engine's events, into playback
 * requests and display state. Every move to a track or position goes through startRow. startRow
 * takes the row by its index in the shown list, sets the slider in seconds (75 sectors each), and
 * asks the engine to play unless the row is a data track. The current row is found by matching the
 * engine's current track number against the rows. Each change to the display is reported through
 * displayChanged.
 */
#include "playback/player_controller.h"

#include <algorithm>

#include "cd/cdr.h"
#include "playback/sound_card_player.h"

namespace vx {
namespace {
constexpr uint32_t kSectorsPerSecond = 75;
constexpr uint32_t kSectorsPerMinute = 4500;

void enableOnly(PlayerDisplay& d, std::initializer_list<PlayerControl> controls) {
    // Every control is cleared first, so any control not listed ends up disabled.
    d.enabled.fill(false);
    for (PlayerControl c : controls)
        d.enabled[static_cast<size_t>(c)] = true;
}
} // namespace

PlayerController::PlayerController(PlayerEngine& player) : player_(player) {}

void PlayerController::SetDrive(int driveIndex, CDR* drive, bool swapByteOrder) {
    driveIndex_ = driveIndex;
    drive_ = drive;
    swapByteOrder_ = swapByteOrder;
}

void PlayerController::SetRows(std::vector<PlayerTrack> rows) {
    rows_ = std::move(rows);
}

void PlayerController::changed() {
    if (displayChanged)
        displayChanged();
}

int PlayerController::CurrentRow() const {
    const int track = player_.CurrentTrack();
    if (track == kNoTrack)
        return -1;
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [&](const PlayerTrack& t) { return t.number == track; });
    // Also -1 when the track playing is not among the rows given by the last SetRows.
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

bool PlayerController::startRow(int row, uint32_t sectors) {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size())
        return false;
    const PlayerTrack& t = rows_[static_cast<size_t>(row)];
    // The slider follows even for a data track, which is not played.
    display_.sliderMaximum = static_cast<int>(t.length / kSectorsPerSecond);
    display_.sliderPosition = static_cast<int>(sectors / kSectorsPerSecond);
    bool started = false;
    if (!t.data) {
        PlaybackRequest r;
        r.drive = driveIndex_;
        r.track = t.number;
        r.start = t.start;
        // A position past the end is cut to the track's length.
        r.position = std::min(sectors, t.length);
        r.length = t.length;
        r.swapByteOrder = swapByteOrder_;
        started = player_.StartPlayback(r);
    }
    changed();
    return started;
}

void PlayerController::Play(int focusedRow) {
    // While paused, Play resumes the track instead of starting one, whatever row has the focus.
    if (display_.pausePressed) {
        display_.pausePressed = false;
        player_.TogglePause();
        changed();
        return;
    }
    if (rows_.empty())
        return;
    // An out-of-range focus, including -1, starts the first row. If that row is a data track, only
    // the slider moves.
    startRow(focusedRow >= 0 && static_cast<size_t>(focusedRow) < rows_.size() ? focusedRow : 0, 0);
}

void PlayerController::PlayRowAt(int row, uint32_t sectors) {
    startRow(row, sectors);
}

void PlayerController::Previous() {
    // Searches upward from the row above the current one for an audio row. When nothing has
    // played, CurrentRow gives -1 and the loop starts at -2, so nothing happens.
    for (int row = CurrentRow() - 1; row >= 0; --row)
        if (!rows_[static_cast<size_t>(row)].data) {
            startRow(row, 0);
            return;
        }
}

void PlayerController::Next() {
    const int current = CurrentRow();
    if (current < 0)
        return;
    // Data tracks are passed over: the order is the list's, as shown.
    for (size_t row = static_cast<size_t>(current) + 1; row < rows_.size(); ++row)
        if (!rows_[row].data) {
            startRow(static_cast<int>(row), 0);
            return;
        }
}

void PlayerController::Rewind() {
    const int row = CurrentRow();
    if (row < 0 || !player_.Playing())
        return;
    // From what the device has played, not from what was read ahead of it.
    const uint32_t p = player_.PlayedPosition();
    // Near the start Rewind does nothing instead of going to 0. From sector 1000 it restarts at
    // 250; from 600 it stays.
    if (p > kSkipSectors)
        startRow(row, p - kSkipSectors);
}

void PlayerController::Forward() {
    const int row = CurrentRow();
    if (row < 0 || !player_.Playing())
        return;
    // The sum is taken in 64 bits so it cannot wrap. Within the last 10 seconds, Forward does
    // nothing.
    const uint64_t p = player_.PlayedPosition();
    if (p + kSkipSectors < rows_[static_cast<size_t>(row)].length)
        startRow(row, static_cast<uint32_t>(p + kSkipSectors));
}

void PlayerController::Stop() {
    player_.StopPlayback();
}

void PlayerController::Pause() {
    player_.TogglePause();
}

void PlayerController::Eject() {
    // Playback stops first. The tray is unlocked and ejected only when a drive was given.
    player_.StopPlayback();
    if (drive_) {
        drive_->UnlockTray();
        drive_->Eject();
    }
}

void PlayerController::CloseTray() {
    if (drive_)
        drive_->Load();
}

void PlayerController::SetVolume(int position, int maximum) {
    if (maximum <= 0)
        return;
    // Clamped, then scaled to 0..65535 in 64 bits: position 50 of 100 gives 32767.
    const int64_t p = std::clamp<int64_t>(position, 0, maximum);
    player_.SetVolume(static_cast<uint16_t>(p * 65535 / maximum));
}

int PlayerController::VolumePosition(int maximum) const {
    // The inverse, rounded down: 32767 with a maximum of 100 gives back 49, not 50.
    return static_cast<int>(int64_t{player_.Volume()} * maximum / 65535);
}

void PlayerController::SliderChangedByUser(int seconds) {
    // While dragging_ is set, Position events leave the slider and text alone, so the user's value
    // stays.
    dragging_ = true;
    pendingSeek_ = std::max(seconds, 0);
    display_.sliderPosition = pendingSeek_;
    if (startSeekTimer)
        startSeekTimer();
}

void PlayerController::SliderPressed() {
    buttonHeld_ = true;
}

void PlayerController::SliderReleased() {
    buttonHeld_ = false;
    // The timer may have fired while the button was held: the seek is made now.
    if (pendingSeek_ >= 0)
        seekTo(pendingSeek_);
    dragging_ = false;
}

void PlayerController::SeekTimerElapsed() {
    // While the button is held, the pending seek waits for SliderReleased.
    if (buttonHeld_)
        return;
    if (pendingSeek_ >= 0)
        seekTo(pendingSeek_);
    dragging_ = false;
}

void PlayerController::seekTo(int seconds) {
    // Cleared before the checks, so a seek that cannot happen because nothing plays is dropped,
    // not kept.
    pendingSeek_ = -1;
    const int row = CurrentRow();
    if (row < 0 || !player_.Playing())
        return;
    // Seconds to sectors, capped at UINT32_MAX: 90 s becomes 6750 sectors, which startRow then
    // cuts to the track's length.
    startRow(row, static_cast<uint32_t>(
                      std::min<uint64_t>(uint64_t(seconds) * kSectorsPerSecond, UINT32_MAX)));
}

void PlayerController::showIdle() {
    display_.pausePressed = false;
    enableOnly(display_, {PlayerControl::Play});
}

void PlayerController::showPlaying() {
    // A pause that ended, however it ended, leaves the button up.
    display_.pausePressed = false;
    display_.enabled.fill(true);
    display_.status = QStringLiteral("Playing");
}

void PlayerController::OnPlayerEvent(PlayerEvent event, uint32_t value) {
    switch (event) {
    case PlayerEvent::Playing:
        showPlaying();
        break;
    case PlayerEvent::Stopped:
        showIdle();
        display_.status = QStringLiteral("Ready");
        break;
    case PlayerEvent::Failed:
        showIdle();
        display_.status = QStringLiteral("Sound output failed");
        break;
    case PlayerEvent::TrackFinished: {
        display_.status = QStringLiteral("Ready");
        // The current track stays set after TrackFinished, so Next looks for the row after it. If
        // no audio row follows, nothing starts and the controls go idle.
        Next();
        // Nothing more to play: the controls say so too.
        if (!player_.Playing())
            showIdle();
        break;
    }
    case PlayerEvent::Paused:
        display_.pausePressed = true;
        enableOnly(display_, {PlayerControl::Play, PlayerControl::Stop, PlayerControl::Pause});
        display_.status = QStringLiteral("* Paused *");
        break;
    case PlayerEvent::Position:
        // Reports are ignored while the user drags or holds the slider, or once playing has ended.
        // The early return also skips changed().
        if (dragging_ || buttonHeld_ || !player_.Playing())
            return;
        // Minutes and seconds from sectors: 6000 sectors shows 01:20 (6000/4500 is 1 minute;
        // 6000/75 is 80 seconds, and 80 mod 60 is 20).
        display_.position =
            QString::asprintf("%02u - %02u:%02u", unsigned(player_.CurrentTrack()),
                              value / kSectorsPerMinute, (value / kSectorsPerSecond) % 60);
        display_.sliderPosition = static_cast<int>(value / kSectorsPerSecond);
        break;
    }
    changed();
}

} // namespace vx
