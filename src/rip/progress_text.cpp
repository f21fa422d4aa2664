/*
 * Works out read speed and time left from sector counts, and formats clocks, speeds, percentages
 * and dialog captions with fixed printf patterns.
 */
#include "rip/progress_text.h"

#include <cmath>

namespace vx {

double ReadSpeed(double sectorsDone, int64_t elapsedMs) {
    const int64_t whole = elapsedMs / 1000;
    const int64_t ms = elapsedMs % 1000;
    // Within the first second the milliseconds (plus one, never zero) stand for the time.
    const double seconds = whole == 0 ? (ms + 1) / 1000.0 : whole + ms / 1000.0;
    return sectorsDone / (seconds * 75.0);
}

uint32_t RemainingSeconds(double sectorsToDo, double sectorsDone, double speed) {
    // The negated test also catches a NaN speed. Example: 7500 sectors to do, 3750 done at 2 X
    // leaves 3750 / 150 = 25 s.
    if (!(speed > 0) || sectorsDone >= sectorsToDo)
        return 0;
    return static_cast<uint32_t>(std::lround((sectorsToDo - sectorsDone) / (speed * 75.0)));
}

QString FormatClock(uint32_t s) {
    // 3725 seconds show as 01:02:05; hours are not capped at 24.
    return QString::asprintf("%02u:%02u:%02u", s / 3600, (s / 60) % 60, s % 60);
}

QString FormatSpeed(double speed) {
    return QString::asprintf("%0.2f X", speed);
}
QString FormatPercent(double percent) {
    return QString::asprintf("%0.2f%%", percent);
}
QString ExtractingCaption(double percent) {
    return QString::asprintf("Extracting (%0.1f%%)", percent);
}
QString WorkingCaption(double percent) {
    return QString::asprintf("Working (%0.1f%%)", percent);
}

QString TrackCaption(uint32_t ordinal, uint32_t count, uint32_t number) {
    return QString::asprintf("Track %u of %u (Track %u)", ordinal, count, number);
}

} // namespace vx
