/*
 * Explains a failed file creation by inspecting the file system with stat and access, in a fixed
 * order. It first checks that the folder exists, is a folder, and can be written and entered, then
 * checks whatever already has the file's name. The first failing check decides the message, which
 * includes the system's text for errno.
 */
#include "naming/creation_failure.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "naming/path_helpers.h"

namespace vx {
namespace {

QString cause(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

QString DescribeCreationFailure(const QString& filePath) {
    const QString folder = ExtractFolderPart(filePath, true);
    const QByteArray folderName =
        QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QByteArray fileName = QFile::encodeName(filePath);
    struct stat st {};
    if (::stat(folderName.constData(), &st) != 0)
        return QStringLiteral("the folder %1 cannot be used (%2)").arg(folder, cause(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("cannot create files in %1 (%2)").arg(folder, cause(errno));
    if (::stat(fileName.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return QStringLiteral("%1 is a folder").arg(filePath);
        if (::access(fileName.constData(), W_OK) != 0)
            return QStringLiteral("%1 may not be replaced (%2)").arg(filePath, cause(errno));
    }
    // Reached when no check found a cause.
    return QStringLiteral("cannot create %1").arg(filePath);
}

} // namespace vx
