#pragma once
// The safe-write helper (platform/safe_file.h) for Qt file names, bytes and messages.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <string>

#include "platform/safe_file.h"

namespace vx {

std::string LocalFilePath(const QString& path);
QString ErrorText(const FileWriteError& error);

// Replaces the file at path with bytes, or leaves it as it was and says why in error.
bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The whole file, at most maxBytes of it; a missing file reads as empty. False, with the
// reason in error, when it cannot be read or is larger (a file that large is not ours).
bool ReadBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error);

// Another program saving holds the lock for milliseconds.
inline constexpr std::chrono::milliseconds kFileLockWait{10000};

// Changes a file that other programs change too: under the lock file path + ".lock"
// (waiting at most lockWait for a live holder), reads it (as ReadBoundedFile), lets change
// edit the bytes and replaces the file when change returns true. The folder is created
// when missing.
bool RewriteFileUnderLock(const QString& path, qint64 maxBytes,
                          const std::function<bool(QByteArray&)>& change, QString* error,
                          std::chrono::milliseconds lockWait = kFileLockWait);

} // namespace vx
