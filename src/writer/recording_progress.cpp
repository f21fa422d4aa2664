/*
 * Turns each ring report into what a recording shows: the phase text, the track and total
 * percentages, and the final word. State carries over between ticks, and an ending tick starts
 * from the last view, so the bars stay where they were.
 */
#include "writer/recording_progress.h"

#include <algorithm>

namespace vx {
namespace {

// Blocks the drive writes on its own, in ticks at single speed.
constexpr double kLeadInTicksAtSingleSpeed = 1450;
constexpr double kLeadOutTicksAtSingleSpeed = 370;

// Truncates, then clamps: 0.999 gives 99 and 1.3 gives 100.
int percent(double fraction) {
    return std::clamp(static_cast<int>(fraction * 100), 0, 100);
}

} // namespace

QString RecordingProgressView::phaseTextOf(const WriteProgress& p) {
    if (p.phase == 0)
        return p.leadIn ? QStringLiteral("Writing Lead In + CD-Text")
                        : QStringLiteral("Writing Lead In");
    if (p.phase == kLeadOutPhase)
        return QStringLiteral("Writing Lead Out");
    return QStringLiteral("Writing Track %1").arg(p.phase);
}

RecordingView RecordingProgressView::Tick(const WriteProgress& progress, bool error, bool cancel) {
    RecordingView view = last_;
    if (progress.finished || error) {
        view.ended = true;
        if (!error) {
            view.endText = QStringLiteral("Completed.");
            view.trackPercent = view.totalPercent = 100;
        } else if (cancel) {
            view.endText = QStringLiteral("Cancelled.");
        }
        last_ = view;
        return view;
    }
    WriteProgress p = progress;
    if (cancel) {
        phaseText_ = QStringLiteral("Cancelling");
    } else if (p.phase != lastPhase_) {
        phaseText_ = phaseTextOf(p);
        lastPhase_ = p.phase;
    }
    // With a chosen speed, lead-in and lead-out progress is counted in ticks. At 1764 KBps the
    // lead-in is expected to take 176.4 / 1764 * 1450 = 145 ticks, so the 30th tick shows 20%.
    if (speed_ > 0 && p.phase == 0) {
        ++leadInTicks_;
        p.trackFraction = leadInTicks_ / ((176.4 / speed_) * kLeadInTicksAtSingleSpeed);
    } else if (speed_ > 0 && p.phase == kLeadOutPhase) {
        ++leadOutTicks_;
        p.trackFraction = leadOutTicks_ / ((176.4 / speed_) * kLeadOutTicksAtSingleSpeed);
    }
    view.trackPercent = percent(p.trackFraction);
    view.totalPercent = percent(p.totalFraction);
    view.phaseText = phaseText_;
    // Ticks 5, 10, 15, 20 and 25 show 1 to 5 dots, and tick 30 goes back to one.
    if (++ticks_ % 5 == 0)
        dots_ = dots_ % 5 + 1;
    if (dots_ > 0)
        view.phaseText += QString(dots_, QLatin1Char('.'));
    last_ = view;
    return view;
}

} // namespace vx
