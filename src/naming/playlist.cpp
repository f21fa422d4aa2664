/*
 * Builds one playlist line from the output path's file name, extension kept, and writes the grown
 * list back in one replacement after a size-bounded read.
 */
#include "naming/playlist.h"

#include "app/qt_safe_file.h"
#include "naming/path_helpers.h"

namespace vx {

bool AppendPlaylistLine(const QString& playlistPath, const QString& outputFilePath,
                        QString* error) {
    QByteArray bytes;
    if (!ReadBoundedFile(playlistPath, kMaxPlaylistBytes, bytes, error))
        return false;
    bytes += ExtractFileNamePart(outputFilePath, false).toUtf8() + "\r\n";
    return ReplaceFileContents(playlistPath, bytes, error);
}

} // namespace vx
