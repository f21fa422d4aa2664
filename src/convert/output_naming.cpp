#include "convert/output_naming.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vx {
namespace {

bool exists(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

QString OutputNameClaims::Claim(const QString& base, const QString& extension,
                                const QString& sourcePath, QString* chosenBase) {
    std::lock_guard lock(mutex_);
    QString b = base;
    for (int n = 2;; ++n) {
        const QString name = b + extension;
        if (name.compare(sourcePath, Qt::CaseInsensitive) != 0 && !exists(name) &&
            !claimed_.count(name)) {
            claimed_.insert(name);
            if (chosenBase)
                *chosenBase = b;
            return name;
        }
        b = base + QStringLiteral(" (%1)").arg(n);
    }
}

void OutputNameClaims::Release(const QString& name) {
    std::lock_guard lock(mutex_);
    claimed_.erase(name);
}

bool MoveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails on an existing name as well.
    if (link(a.constData(), b.constData()) != 0)
        return false;
    unlink(a.constData());
    return true;
}

} // namespace vx
