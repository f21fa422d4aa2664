/*
 * Builds the CD player strip: nine tool buttons from a spec table, a volume slider and a position
 * slider, each wired to the PlayerController. The controller holds the player's logic and reports
 * a PlayerDisplay, which showDisplay copies back onto the widgets. The SoundCardPlayer reports to
 * this widget as its observer from its playback thread, and PlayerNotify queues those events to
 * the widget's thread before the controller sees them. A 100 ms single-shot timer serves the
 * controller's seeking.
 */
#include "playback/ui/player_toolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "cd/cdr.h"

namespace vx {
namespace {

// One row per Button value, in the enum's order, so kSpecs[i] describes buttons_[i]; name becomes
// the object name and hint becomes the tooltip and accessible name.
struct ButtonSpec {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
    Qt::Key key; // with Alt
};

// The keys run from 1 to 9 in the same order as the tooltips' Alt+(i+1), so a button's tooltip and
// its menu shortcut agree.
const ButtonSpec kSpecs[PlayerToolbar::kButtons] = {
    {"RIP_Play", "Play", QStyle::SP_MediaPlay, Qt::Key_1},
    {"RIP_Previoustrack", "Previous track", QStyle::SP_MediaSkipBackward, Qt::Key_2},
    {"RIP_Rewind", "Backward", QStyle::SP_MediaSeekBackward, Qt::Key_3},
    {"RIP_Forward", "Forward", QStyle::SP_MediaSeekForward, Qt::Key_4},
    {"RIP_Nexttrack", "Next track", QStyle::SP_MediaSkipForward, Qt::Key_5},
    {"RIP_Stop", "Stop", QStyle::SP_MediaStop, Qt::Key_6},
    {"RIP_Pause", "Pause", QStyle::SP_MediaPause, Qt::Key_7},
    {"RIP_Eject", "Eject", QStyle::SP_ArrowUp, Qt::Key_8},
    {"RIP_CloseTray", "Close", QStyle::SP_ArrowDown, Qt::Key_9},
};

// The volume slider runs from 0 to this value; the controller converts to and from it through
// VolumePosition and SetVolume, each given this maximum.
constexpr int kVolumeMaximum = 100;

} // namespace

// player_ is declared before controller_, so it exists when the controller is built on it; the
// toolbar passes itself as the player's observer.
PlayerToolbar::PlayerToolbar(std::vector<CDR*> drives, SoundCardPlayer::OutputOpener openOutput,
                             QWidget* parent)
    : QWidget(parent), player_(std::move(drives), std::move(openOutput), this),
      controller_(player_) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kSpecs[i].name));
        b->setIcon(style()->standardIcon(kSpecs[i].icon));
        const QString hint = QString::fromLatin1(kSpecs[i].hint);
        b->setToolTip(hint + QStringLiteral(" (Alt+%1)").arg(i + 1));
        b->setAccessibleName(hint); // the buttons show pictures only
        b->setAutoRaise(true);
        buttons_[size_t(i)] = b;
        layout->addWidget(b);
    }
    // Checkable so it can show the paused state; showDisplay and the click handler set that state
    // from the controller.
    buttons_[Pause]->setCheckable(true);
    auto* speaker = new QLabel(this);
    speaker->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
    layout->addSpacing(8);
    layout->addWidget(speaker);
    volume_ = new QSlider(Qt::Horizontal, this);
    volume_->setObjectName(QStringLiteral("RIP_Volume"));
    volume_->setAccessibleName(QStringLiteral("Volume"));
    volume_->setRange(0, kVolumeMaximum);
    // Starts where the player's current volume is, scaled to 0..100.
    volume_->setValue(controller_.VolumePosition(kVolumeMaximum));
    volume_->setMaximumWidth(90);
    layout->addWidget(volume_);
    position_ = new QSlider(Qt::Horizontal, this);
    position_->setObjectName(QStringLiteral("RIP_TrackPosition"));
    position_->setAccessibleName(QStringLiteral("Position in the track"));
    position_->setSingleStep(5);
    position_->setPageStep(1);
    layout->addWidget(position_, 1);

    seekTimer_ = new QTimer(this);
    seekTimer_->setSingleShot(true);
    seekTimer_->setInterval(100);
    connect(seekTimer_, &QTimer::timeout, this, [this] { controller_.SeekTimerElapsed(); });
    // The controller starts the timer through this hook; restarting a single-shot timer delays it,
    // so SeekTimerElapsed comes 100 ms after the last start.
    controller_.startSeekTimer = [this] { seekTimer_->start(); };
    // Every change of the controller's display is drawn through showDisplay.
    controller_.displayChanged = [this] { showDisplay(); };

    connect(buttons_[Play], &QToolButton::clicked, this,
            [this] { controller_.Play(focusedRow ? focusedRow() : -1); });
    connect(buttons_[Previous], &QToolButton::clicked, this, [this] { controller_.Previous(); });
    connect(buttons_[Rewind], &QToolButton::clicked, this, [this] { controller_.Rewind(); });
    connect(buttons_[Forward], &QToolButton::clicked, this, [this] { controller_.Forward(); });
    connect(buttons_[Next], &QToolButton::clicked, this, [this] { controller_.Next(); });
    connect(buttons_[Stop], &QToolButton::clicked, this, [this] { controller_.Stop(); });
    connect(buttons_[Pause], &QToolButton::clicked, this, [this] {
        // The button shows the player's state, not the click.
        buttons_[Pause]->setChecked(controller_.Display().pausePressed);
        controller_.Pause();
    });
    connect(buttons_[Eject], &QToolButton::clicked, this, [this] {
        // Playback stops before the tray opens, whichever path does the ejecting.
        controller_.Stop();
        if (eject)
            eject();
        else
            controller_.Eject();
    });
    connect(buttons_[CloseTray], &QToolButton::clicked, this, [this] {
        if (closeTray)
            closeTray();
        else
            controller_.CloseTray();
    });
    connect(volume_, &QSlider::valueChanged, this,
            [this](int v) { controller_.SetVolume(v, kVolumeMaximum); });
    connect(position_, &QSlider::valueChanged, this, [this](int seconds) {
        // showDisplay sets settingSlider_ while it moves the slider, so only the user's moves
        // reach the controller as seeks.
        if (!settingSlider_)
            controller_.SliderChangedByUser(seconds);
    });
    connect(position_, &QSlider::sliderPressed, this, [this] { controller_.SliderPressed(); });
    connect(position_, &QSlider::sliderReleased, this, [this] { controller_.SliderReleased(); });
    // Draws the controller's initial state before any player event arrives.
    showDisplay();
}

PlayerToolbar::~PlayerToolbar() {
    // Cleared first, so no display change reaches showDisplay while the toolbar is being torn
    // down.
    controller_.displayChanged = nullptr;
    // Stops and waits for the playback thread while the widgets and the controller still exist.
    player_.StopPlayback();
}

void PlayerToolbar::SetDisc(int driveIndex, CDR* drive, bool swapByteOrder,
                            std::vector<PlayerTrack> rows) {
    driveIndex_ = driveIndex;
    swapByteOrder_ = swapByteOrder;
    controller_.SetDrive(driveIndex, drive, swapByteOrder);
    const bool any = !rows.empty();
    controller_.SetRows(std::move(rows));
    // Eject and close tray need a drive. Play is usable when there are rows to play, or while
    // paused so it can resume.
    buttons_[Eject]->setEnabled(drive != nullptr);
    buttons_[CloseTray]->setEnabled(drive != nullptr);
    buttons_[Play]->setEnabled(any || controller_.Display().pausePressed);
    // Lets the menu items follow the buttons' new enabled states.
    emit controlsChanged();
}

void PlayerToolbar::StopPlayback() {
    player_.StopPlayback();
}

void PlayerToolbar::PlayRange(int track, uint32_t start, uint32_t length) {
    // Starts at position 0 of the given range, on the drive and byte order from the last SetDisc;
    // the start's result is not reported here.
    PlaybackRequest r;
    r.drive = driveIndex_;
    r.track = track;
    r.start = start;
    r.length = length;
    r.swapByteOrder = swapByteOrder_;
    player_.StartPlayback(r);
}

void PlayerToolbar::AddMenu(QMenu* menu) {
    // Captions are in Button order, matching kSpecs by index.
    const char* captions[kButtons] = {"&Play",   "Previous track", "Rewind",
                                      "Forward", "Next track",     "Stop",
                                      "Pause",   "Eject",          "Close Tray"};
    for (int i = 0; i < kButtons; ++i) {
        QToolButton* b = buttons_[size_t(i)];
        // The item clicks its button, so the menu and the button take the same path;
        // QAbstractButton::click does nothing on a disabled button.
        QAction* a = menu->addAction(QString::fromLatin1(captions[i]), b, &QToolButton::click);
        a->setShortcut(QKeySequence(Qt::ALT | kSpecs[i].key));
        a->setShortcutContext(Qt::WindowShortcut);
        // The item is usable exactly when its button is.
        a->setEnabled(b->isEnabled());
        connect(this, &PlayerToolbar::controlsChanged, a,
                [a, b] { a->setEnabled(b->isEnabled()); });
    }
}

bool PlayerToolbar::Playing() const {
    return player_.Playing();
}

void PlayerToolbar::PlayerNotify(PlayerEvent event, uint32_t value) {
    // Called on the playback thread. The lambda is queued to the toolbar's thread, so the
    // controller and widgets are touched only there, and playingChanged reports the player's state
    // at that later moment.
    QMetaObject::invokeMethod(
        this,
        [this, event, value] {
            controller_.OnPlayerEvent(event, value);
            emit playingChanged(player_.Playing());
        },
        Qt::QueuedConnection);
}

void PlayerToolbar::showDisplay() {
    const PlayerDisplay& d = controller_.Display();
    // Only the first kPlayerControls buttons take their enabled state from the display.
    for (int i = 0; i < kPlayerControls; ++i)
        buttons_[size_t(i)]->setEnabled(d.enabled[size_t(i)]);
    buttons_[Pause]->setChecked(d.pausePressed);
    settingSlider_ = true;
    position_->setMaximum(d.sliderMaximum);
    // While the user holds the handle it stays where they put it; only the maximum follows the
    // display.
    if (!position_->isSliderDown())
        position_->setValue(d.sliderPosition);
    settingSlider_ = false;
    emit controlsChanged();
    // Panel 0 always gets the status. Panel 2 gets the position only when there is one, so an
    // empty position leaves that panel's last text in place.
    emit statusChanged(0, d.status);
    if (!d.position.isEmpty())
        emit statusChanged(2, d.position);
}

} // namespace vx
