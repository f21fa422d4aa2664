#pragma once
// Replacing a file so that it is always either the old or the whole new one.

#include <QByteArray>
#include <QString>

namespace vx {

// Writes bytes to a new file beside path, flushes it to the disk and renames it over
// path. The new file takes the old one's permissions. False, with the reason in error,
// when any step fails; path is then untouched. (Every short write counts as a failure:
// a full disk or a file-size limit must not pass as success.)
bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error);

} // namespace vx
