#include "convert/output_naming.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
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

namespace {

// The claim of a name on the disk: a hidden marker beside it, held locked while its run
// lives, so a run that died leaves no claim (its marker is found unlocked and removed).
QString markerOf(const QString& name) {
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return name.left(slash + 1) + QLatin1Char('.') + name.mid(slash + 1) + QStringLiteral(".claim");
}

// A locked marker for name; -1 when a live claim holds it (or it cannot be made).
int takeMarker(const QString& name) {
    const QByteArray marker = QFile::encodeName(markerOf(name));
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(marker.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return fd;
            ::close(fd);
            return -1;
        }
        if (errno != EEXIST)
            return -1;
        // Someone's marker: live when it is locked, else left by a run that died.
        fd = ::open(marker.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale)
            ::unlink(marker.constData());
        ::close(fd);
        if (!stale)
            return -1;
    }
    return -1;
}

} // namespace

bool OutputNameClaims::takeOnDisk(const QStringList& names, std::vector<Placeholder>& made) {
    for (const QString& name : names) {
        const int fd = takeMarker(name);
        if (fd < 0) {
            for (const Placeholder& p : made) {
                ::unlink(QFile::encodeName(p.path).constData());
                ::close(p.fd);
            }
            made.clear();
            return false;
        }
        made.push_back({markerOf(name), fd});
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
        // The marker first, then the name once more: a file made meanwhile wins.
        if (free && takeOnDisk(names, made) &&
            std::none_of(names.begin(), names.end(), [](const QString& x) { return exists(x); })) {
            claimed_[name] = std::move(made);
            if (chosenBase)
                *chosenBase = b;
            return name;
        }
        for (const Placeholder& p : made) {
            ::unlink(QFile::encodeName(p.path).constData());
            ::close(p.fd);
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
        ::unlink(QFile::encodeName(p.path).constData());
        ::close(p.fd);
    }
    claimed_.erase(it);
}

OutputNameClaims::~OutputNameClaims() {
    for (auto& [name, markers] : claimed_)
        for (const Placeholder& p : markers) {
            ::unlink(QFile::encodeName(p.path).constData());
            ::close(p.fd);
        }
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
