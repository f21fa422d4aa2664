#pragma once
// The safe-write helper (platform/safe_file.h) for Qt file names, bytes and messages.

#include <QByteArray>
#include <QString>
#include <string>

#include "platform/safe_file.h"

namespace vx {

std::string LocalFilePath(const QString& path);
QString ErrorText(const FileWriteError& error);

// Replaces the file at path with bytes, or leaves it as it was and says why in error.
bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace vx
