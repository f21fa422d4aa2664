/*
 * Moves a window's placement between the widget and the settings store; state 0 is normal, 1
 * maximised and 2 minimised.
 */
#include "app/ui/window_state.h"

#include <QWidget>

#include "app/window_placement.h"

namespace vx {

bool RestoreWindowState(QWidget& window, const TSettings& settings, const IntCode& state,
                        const BinaryCode& bounds, QSize minimum) {
    const WindowPlacement p = ReadWindowPlacement(settings, state, bounds, minimum);
    if (p.state == 1)
        window.setWindowState(Qt::WindowMaximized);
    else if (p.state == 2)
        window.setWindowState(Qt::WindowMinimized);
    else if (p.bounds)
        window.setGeometry(*p.bounds);
    else
        return false;
    return true;
}

void SaveWindowState(const QWidget& window, TSettings& settings, const IntCode& state,
                     const BinaryCode& bounds) {
    // Minimised is tested first so it is recorded as 2 even if the window was also maximised. The
    // geometry is saved in every state.
    WriteWindowPlacement(settings, state, bounds,
                         window.isMinimized()   ? 2
                         : window.isMaximized() ? 1
                                                : 0,
                         window.geometry());
}

} // namespace vx
