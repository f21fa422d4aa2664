#pragma once
// Why a file could not be created, in words a user can act on: the codec libraries and
// plug-ins report only that it failed.

#include <QString>

namespace vx {

// Looks at the file's folder and at what already has its name: "cannot create files in
// FOLDER (Permission denied)", "FOLDER does not exist", "PATH is a folder" ...
QString DescribeCreationFailure(const QString& filePath);

} // namespace vx
