#pragma once
// A window put back where it was left, and how it is left, through the settings store.

#include <QSize>

#include "app/value_codes.h"

class QWidget;

namespace vx {

class TSettings;

// Maximised, minimised or the stored bounds (at least minimum). False when the settings
// hold none of these: the caller places the window itself.
bool RestoreWindowState(QWidget& window, const TSettings& settings, const IntCode& state,
                        const BinaryCode& bounds, QSize minimum = QSize(1, 1));
void SaveWindowState(const QWidget& window, TSettings& settings, const IntCode& state,
                     const BinaryCode& bounds);

} // namespace vx
