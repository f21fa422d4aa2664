#pragma once
// Progress arithmetic and the texts the progress dialogs and the command line show.

#include <QString>
#include <cstdint>

namespace vx {

// Reading speed as a multiple of real time (75 sectors a second).
double ReadSpeed(double sectorsDone, int64_t elapsedMs);

// Seconds left at that speed, rounded; 0 when nothing is known yet.
uint32_t RemainingSeconds(double sectorsToDo, double sectorsDone, double speed);

QString FormatClock(uint32_t seconds);     // "%02u:%02u:%02u"
QString FormatSpeed(double speed);         // "%0.2f X"
QString FormatPercent(double percent);     // "%0.2f%%"
QString ExtractingCaption(double percent); // "Extracting (%0.1f%%)"
QString WorkingCaption(double percent);    // "Working (%0.1f%%)"
QString TrackCaption(uint32_t ordinal, uint32_t count,
                     uint32_t number); // "Track %u of %u (Track %u)"

} // namespace vx
