#pragma once
// What a value must look like beyond its kind, checked when it is set rather than when a
// rip or a conversion later reads it: time texts in the shape the ripper page shows, fade
// lengths the fader takes, encoder and format indexes into the lists that exist.

#include <QString>

#include "app/value_codes.h"

namespace vx {
class TSettings;
}

namespace vx::cli {

// Empty when the text may be stored under the code; else why not.
QString CheckTextSetting(const ValueCodeInfo& row, const QString& text);
QString CheckIntSetting(const ValueCodeInfo& row, int value, const TSettings& settings);

} // namespace vx::cli
