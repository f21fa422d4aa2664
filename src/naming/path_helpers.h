#pragma once
// Small helpers on real ("/"-separated) paths, shared by the jobs, the converter and the
// writer.

#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// From the last "." of the file name (inclusive); empty when the name has no dot or its
// only dot is its first character.
QString GetFileExtension(const QString& path);

// The path without the extension of its file name.
QString StripFileExtension(const QString& path);

// The part after the last "/" (all of it when there is none); optionally without extension.
QString ExtractFileNamePart(const QString& path, bool withoutExtension);

// The part up to the last "/", with or without that "/".
QString ExtractFolderPart(const QString& path, bool withoutSeparator);

// Creates every folder of the path that ends at a "/"; the last part (the file) is not
// created. Failures are left for the file creation to report.
void CreateFolderPath(const QString& path);

// Full paths of every entry matching a wildcard pattern ("/music/*.wav"), folders included.
QStringList ListMatchingFiles(const QString& pattern);

// ListMatchingFiles(folder + "/" + mask).
QStringList ListFolderFiles(const QString& folder, const QString& mask);

// Shortens a path for display by replacing folders after the first with "...", one more
// each round, until it is narrower than width (as measured) or only the file name is left.
QString ShortenPathToWidth(const std::function<int(const QString&)>& measure, const QString& path,
                           int width);

} // namespace vx
