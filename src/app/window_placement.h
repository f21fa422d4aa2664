#pragma once
// How a window was left, as the settings keep it: a state (0 normal, 1 maximised,
// 2 minimised) and, for the normal state, its bounds.

#include <QRect>
#include <optional>

#include "app/value_codes.h"

namespace vx {

class TSettings;

struct WindowPlacement {
    int state = 0;
    std::optional<QRect> bounds; // stored, and at least the minimum size
};

WindowPlacement ReadWindowPlacement(const TSettings& settings, const IntCode& state,
                                    const BinaryCode& bounds, QSize minimum = QSize(1, 1));
// The bounds are written only for the normal state (the others keep the last normal ones).
void WriteWindowPlacement(TSettings& settings, const IntCode& state, const BinaryCode& bounds,
                          int stateValue, const QRect& geometry);

} // namespace vx
