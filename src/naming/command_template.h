#pragma once
// The external command run after each track, as an argument vector: it never passes
// through a shell, and a file name is always exactly one argument.

#include <QString>
#include <QStringList>

namespace vx {

// Splits the template on spaces (double quotes group, and are removed), then in each
// argument replaces <filename1> with the output path and <filename2> with the output path
// without its extension; other "<" and every ">" are dropped.
// "enc <filename1> <filename2>.ogg" → {"enc", "/m/01.wav", "/m/01.ogg"}.
QStringList ExpandCommandTemplate(const QString& commandTemplate, const QString& outputPath,
                                  const QString& outputPathWithoutExtension);

// The split alone.
QStringList SplitCommandLine(const QString& commandLine);

} // namespace vx
