/*
 * Adapts the byte-and-path safe-write helper to Qt strings and byte arrays. It also reads files
 * with a size cap and rewrites a file under a sibling ".lock" file. RewriteFileUnderLock works in
 * a fixed order: it creates the folder, takes the lock, reads with ReadBoundedFile, runs the
 * caller's change, then calls ReplaceFileContents. Its FileLock object lives until the function
 * returns, so the object spans both the read and the replace.
 */
#include "app/qt_safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/file_lock.h"

namespace vx {
namespace {

// Lets callers report and return in one statement; a null error pointer is allowed.
bool failWith(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Why mkpath failed: the nearest part of the path that exists and is not a folder, or the
// system's reason for refusing the first part that is missing.
QString whyNoFolder(const QString& folder) {
    // Walks up from the folder to the nearest path that exists. With /a a plain file, /a/b/c steps
    // to /a/b and then to /a, giving "/a is not a folder". The loop stops at "/", whose parent is
    // itself.
    QString existing = QDir::cleanPath(folder);
    QString missing;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        missing = existing;
        existing = QFileInfo(existing).path();
    }
    if (!QFileInfo(existing).isDir())
        return QStringLiteral("%1 is not a folder").arg(existing);
    // This makes a real mkdir attempt on the first missing part, only to read errno. If that
    // attempt succeeds, the folder stays and the answer is "unknown reason".
    if (!missing.isEmpty() && ::mkdir(QFile::encodeName(missing).constData(), 0755) != 0)
        return QStringLiteral("%1: %2").arg(missing, QString::fromLocal8Bit(std::strerror(errno)));
    return QStringLiteral("unknown reason");
}

} // namespace

// Turns the path into the local 8-bit file-name encoding that the platform helper takes.
std::string LocalFilePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString ErrorText(const FileWriteError& error) {
    return QFile::decodeName(QByteArray::fromStdString(error.message));
}

bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error) {
    FileWriteError failure;
    if (ReplaceFileContents(LocalFilePath(path),
                            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                            &failure))
        return true;
    if (error)
        *error = ErrorText(failure);
    return false;
}

bool ReadBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path)) {
            bytes.clear();
            return true;
        }
        return failWith(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    }
    // Reads one byte past the cap, so a file of exactly maxBytes passes and any larger file shows
    // up as longer than maxBytes.
    QByteArray read = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failWith(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // The MiB figure comes from integer division, so a 1.5 MiB cap prints as 1.
    if (read.size() > maxBytes)
        return failWith(error, QStringLiteral("%1 is larger than %2 MiB; it was left as it is")
                                   .arg(path)
                                   .arg(maxBytes / (1024 * 1024)));
    bytes = std::move(read);
    return true;
}

bool RewriteFileUnderLock(const QString& path, qint64 maxBytes,
                          const std::function<bool(QByteArray&)>& change, QString* error,
                          std::chrono::milliseconds lockWait) {
    const QString folder = QFileInfo(path).absolutePath();
    // The folder must exist before the lock file can be created in it.
    if (!QDir().mkpath(folder))
        return failWith(error, QStringLiteral("cannot create the folder %1 for %2 (%3)")
                                   .arg(folder, QFileInfo(path).fileName(), whyNoFolder(folder)));
    FileLock lock(LocalFilePath(path + QStringLiteral(".lock")));
    if (!lock.Lock(lockWait)) {
        if (lock.TimedOut())
            return failWith(error, QStringLiteral("%1 is being changed by another program "
                                                  "(it holds %1.lock); try again when it is done")
                                       .arg(path));
        return failWith(error, QFile::decodeName(QByteArray::fromStdString(lock.Error())));
    }
    QByteArray bytes;
    // Reads only after the lock is held, so the bytes include whatever another program saved last.
    if (!ReadBoundedFile(path, maxBytes, bytes, error))
        return false;
    // When change returns false, the result is success and the file on disk is not touched.
    if (!change(bytes))
        return true; // nothing to change
    return ReplaceFileContents(path, bytes, error);
}

} // namespace vx
