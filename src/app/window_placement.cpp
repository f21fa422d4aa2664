/*
 * Turns a window's stored state and bounds into a WindowPlacement and back. Bounds that are
 * missing, too small or larger than any screen are dropped on reading, and bounds are written only
 * for the normal state.
 */
#include "app/window_placement.h"

#include "app/settings.h"

namespace vx {

WindowPlacement ReadWindowPlacement(const TSettings& settings, const IntCode& state,
                                    const BinaryCode& bounds, QSize minimum) {
    WindowPlacement p;
    p.state = settings.Read(state);
    SettingsRect r;
    if (!settings.ReadRect(QString::fromLatin1(bounds.code), r))
        return p;
    // Computed in int64 so that right minus left cannot overflow; a stored left of -2147483648
    // with a right of 2147483647 gives 4294967295, which kLargest then rejects.
    const int64_t width = int64_t(r.right) - r.left, height = int64_t(r.bottom) - r.top;
    constexpr int64_t kLargest = 1 << 16; // no screen is larger; a damaged value is ignored
    if (width >= minimum.width() && height >= minimum.height() && width <= kLargest &&
        height <= kLargest)
        p.bounds = QRect(r.left, r.top, int(width), int(height));
    return p;
}

void WriteWindowPlacement(TSettings& settings, const IntCode& state, const BinaryCode& bounds,
                          int stateValue, const QRect& geometry) {
    settings.Write(state, stateValue);
    // A maximised or minimised window leaves the stored bounds untouched.
    if (stateValue == 0)
        settings.WriteRect(QString::fromLatin1(bounds.code),
                           {geometry.left(), geometry.top(), geometry.left() + geometry.width(),
                            geometry.top() + geometry.height()});
}

} // namespace vx
