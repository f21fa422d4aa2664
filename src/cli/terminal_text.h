#pragma once
// Text from discs, files and servers on its way to a terminal.

#include <QString>
#include <cstdio>

namespace vx::cli {

// Control characters as text ("\x1b"), so names and titles from outside cannot drive the
// terminal. Tabs stay when keepTabs (our column separator).
QString EscapeControlCharacters(const QString& text, bool keepTabs = false);

// Writes "vexcord-cli: <message>" to stderr, control characters escaped.
void PrintError(const QString& message);
// Writes the line (stdout unless told), control characters other than tabs escaped.
void PrintLine(const QString& line, FILE* out = stdout);

} // namespace vx::cli
