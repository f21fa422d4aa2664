#include "naming/playlist.h"

#include <QFile>

#include "naming/path_helpers.h"

namespace vx {

bool AppendPlaylistLine(const QString& playlistPath, const QString& outputFilePath) {
    QFile file(playlistPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = ExtractFileNamePart(outputFilePath, false).toUtf8() + "\r\n";
    return file.write(line) == line.size() && file.flush();
}

} // namespace vx
