#include "naming/playlist.h"

#include <QFile>
#include <QFileInfo>

#include "app/qt_safe_file.h"
#include "naming/path_helpers.h"

namespace vx {
namespace {

bool readPlaylist(const QString& path, QByteArray& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path)) {
            bytes.clear();
            return true;
        }
        if (error)
            *error =
                QStringLiteral("cannot read the playlist %1: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.read(kMaxPlaylistBytes + 1);
    if (bytes.size() > kMaxPlaylistBytes) {
        if (error)
            *error = QStringLiteral("the playlist %1 is larger than %2 MiB; it was left as it is")
                         .arg(path)
                         .arg(kMaxPlaylistBytes / (1024 * 1024));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error =
                QStringLiteral("cannot read the playlist %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool AppendPlaylistLine(const QString& playlistPath, const QString& outputFilePath,
                        QString* error) {
    QByteArray bytes;
    if (!readPlaylist(playlistPath, bytes, error))
        return false;
    bytes += ExtractFileNamePart(outputFilePath, false).toUtf8() + "\r\n";
    return ReplaceFileContents(playlistPath, bytes, error);
}

} // namespace vx
