#include "convert/output_naming.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

bool exists(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

// Beyond this many taken names something else is wrong (a folder that refuses files).
constexpr int kMaxNumberedNames = 10000;

bool OutputNameClaims::takeOnDisk(const QStringList& names, std::vector<Placeholder>& made) {
    for (const QString& name : names) {
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            for (const Placeholder& p : made)
                ::unlink(QFile::encodeName(p.path).constData());
            made.clear();
            return false;
        }
        ::close(fd);
        made.push_back({name, st.st_dev, st.st_ino});
    }
    return true;
}

QString OutputNameClaims::Claim(const QString& base, const QString& extension,
                                const QString& sourcePath, QString* chosenBase,
                                const QStringList& companions) {
    std::lock_guard lock(mutex_);
    QString b = base;
    for (int n = 2; n <= kMaxNumberedNames; ++n) {
        const QString name = b + extension;
        QStringList names = {name};
        for (const QString& suffix : companions)
            names << b + suffix;
        const bool free = std::all_of(names.begin(), names.end(), [&](const QString& x) {
            return x.compare(sourcePath, Qt::CaseInsensitive) != 0 && !exists(x) &&
                   !claimed_.count(x);
        });
        std::vector<Placeholder> made;
        if (free && takeOnDisk(names, made)) {
            claimed_[name] = std::move(made);
            if (chosenBase)
                *chosenBase = b;
            return name;
        }
        b = base + QStringLiteral(" (%1)").arg(n);
    }
    return {};
}

void OutputNameClaims::Release(const QString& name) {
    std::lock_guard lock(mutex_);
    const auto it = claimed_.find(name);
    if (it == claimed_.end())
        return;
    for (const Placeholder& p : it->second) {
        // Only the empty file the claim made: a finished output has replaced it.
        struct stat st {};
        const QByteArray path = QFile::encodeName(p.path);
        if (::lstat(path.constData(), &st) == 0 && st.st_dev == p.device && st.st_ino == p.inode &&
            st.st_size == 0)
            ::unlink(path.constData());
    }
    claimed_.erase(it);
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
