#pragma once
// The CD player of the ripper page: nine buttons, the volume and position sliders, over the
// sound-card player and its controller. Player events arrive on the playback thread and are
// queued to this one.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "playback/player_controller.h"
#include "playback/sound_card_player.h"

class QMenu;
class QSlider;
class QTimer;
class QToolButton;

namespace vx {

class PlayerToolbar : public QWidget, private PlayerObserver {
    Q_OBJECT
public:
    enum Button { Play, Previous, Rewind, Forward, Next, Stop, Pause, Eject, CloseTray, kButtons };

    PlayerToolbar(std::vector<CDR*> drives, SoundCardPlayer::OutputOpener openOutput,
                  QWidget* parent = nullptr);
    ~PlayerToolbar() override;

    // The ripper page's drive and rows (as shown), and how to find its focused row.
    void SetDisc(int driveIndex, CDR* drive, bool swapByteOrder, std::vector<PlayerTrack> rows);
    std::function<int()> focusedRow;
    // Eject and close tray go through the page's drive thread when set.
    std::function<void()> eject;
    std::function<void()> closeTray;

    void StopPlayback();
    // Plays a range of the disc (the track properties dialog's play button).
    void PlayRange(int track, uint32_t start, uint32_t length);
    // The "CD-&Player Controls" menu: an item a button, with its Alt+1 … Alt+9.
    void AddMenu(QMenu* menu);
    bool Playing() const;
    QToolButton* ButtonAt(Button b) const { return buttons_[size_t(b)]; }
    QSlider* PositionSlider() const { return position_; }
    QSlider* VolumeSlider() const { return volume_; }
    PlayerController& Controller() { return controller_; }
    SoundCardPlayer& Player() { return player_; }

signals:
    void statusChanged(int panel, const QString& text);
    void playingChanged(bool playing);
    void controlsChanged();

private:
    void PlayerNotify(PlayerEvent event, uint32_t value) override;
    void showDisplay();

    SoundCardPlayer player_;
    PlayerController controller_;
    std::array<QToolButton*, kButtons> buttons_{};
    QSlider* volume_;
    QSlider* position_;
    QTimer* seekTimer_;
    bool settingSlider_ = false;
    int driveIndex_ = -1;
    bool swapByteOrder_ = false;
};

} // namespace vx
