#include "app/qt_safe_file.h"

#include <QFile>

namespace vx {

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

} // namespace vx
