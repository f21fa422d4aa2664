#pragma once
// The "mm:ss.ff" fields of the ripper page (track start and length).

#include <QString>
#include <optional>

#include "cd/msf.h"

namespace vx {

// Reads minutes, any separator, seconds, any separator, frames; frames of 75 and more
// carry into seconds, seconds of 60 and more into minutes. Nothing when the text has no
// leading number.
std::optional<Msf> ParseMsfField(const QString& text);

// What leaving the field does: the text rewritten as "%02u:%02u.%02u" (unchanged when it
// cannot be read).
QString NormalizeMsfFieldText(const QString& text);

// One frame up or down; a field at 00:00.00 stays there.
QString StepMsfFieldText(const QString& text, int frames);

} // namespace vx
