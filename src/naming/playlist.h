#pragma once
// M3U playlist lines: the file's name with its extension, CR LF, appended after each track.

#include <QString>

namespace vx {

// Appends the line for a finished file, creating the playlist when missing.
// False when the playlist could not be written (the rip goes on without it).
bool AppendPlaylistLine(const QString& playlistPath, const QString& outputFilePath);

} // namespace vx
