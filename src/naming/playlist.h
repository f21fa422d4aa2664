#pragma once
// M3U playlist lines: the file's name with its extension, CR LF, appended after each track.

#include <QString>

namespace vx {

// Playlists are rewritten whole for each line; one this large is not ours and stays as it is.
inline constexpr qint64 kMaxPlaylistBytes = 16 * 1024 * 1024;

// Appends the line for a finished file, creating the playlist when missing. The list is
// read, extended and replaced as a whole, so a failure part-way leaves it as it was.
// False, with the reason in error, when the playlist could not be written (the rip goes
// on without it).
bool AppendPlaylistLine(const QString& playlistPath, const QString& outputFilePath,
                        QString* error = nullptr);

} // namespace vx
