#pragma once
// Text from discs, files and servers on its way to a terminal.

#include <QString>

namespace vx::cli {

// Control characters as text ("\x1b"), so names and titles from outside cannot drive the
// terminal. Tabs stay when keepTabs (our column separator).
QString EscapeControlCharacters(const QString& text, bool keepTabs = false);

} // namespace vx::cli
