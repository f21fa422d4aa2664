#pragma once
// The disc poll of the main window: every 350 ms the current drive is asked whether it is
// ready, and only a change of state is acted on (a status text, a cleared display, a
// table of contents to read).

#include <QString>

namespace vx {

enum class DiscState { Ready = 1, NotReady = 2, ReadingToc = 3, Unknown = 4, NoDisc = 5 };

struct DiscPollAction {
    bool changed = false; // nothing else is set when the state stayed the same
    QString status;       // for panel 0 of the status bar
    bool clearDisplay = false;
    bool readToc = false; // in Auto mode
};

class DiscPoll {
public:
    // A tick with the unit-ready result of the current drive. A drive other than the last
    // polled one counts as a change even in the same state.
    DiscPollAction Tick(int driveIndex, int unitReadyResult);
    DiscState State() const { return state_; }
    // After a change of drive or an eject: the next tick reports whatever it finds.
    void Forget() { state_ = DiscState::Unknown; }

private:
    static constexpr int kNoDrive = 0x0F000000;
    DiscState state_ = DiscState::Unknown;
    int lastDrive_ = kNoDrive;
};

} // namespace vx
