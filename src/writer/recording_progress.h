#pragma once
// What a recording shows, tick by tick (every 100 ms): the phase text, the track and total
// bars (with a time estimate for the lead-in and lead-out, which the drive writes on its
// own) and the final word. The recording job reports it to the dialog and the command line.

#include <QString>

#include "writer/write_ring.h"

namespace vx {

inline constexpr int kRecordingTickMs = 100;

struct RecordingView {
    QString phaseText; // "Writing Track 3", with 1-5 dots every fifth tick
    int trackPercent = 0;
    int totalPercent = 0;
    bool ended = false;
    QString endText; // "Completed." or "Cancelled." (empty after an error without a cancel)
};

class RecordingProgressView {
public:
    // speedKBps 0: the "Default" speed, for which no estimate is made.
    explicit RecordingProgressView(int speedKBps) : speed_(speedKBps) {}

    // One timer tick with what the ring reports; error and cancel are the ring's flags.
    RecordingView Tick(const WriteProgress& progress, bool error, bool cancel);

private:
    static QString phaseTextOf(const WriteProgress& p);

    int speed_;
    int lastPhase_ = 255;
    QString phaseText_ = QStringLiteral("Initializing");
    int leadInTicks_ = 0;
    int leadOutTicks_ = 0;
    int ticks_ = 0;
    int dots_ = 0;
    RecordingView last_;
};

} // namespace vx
