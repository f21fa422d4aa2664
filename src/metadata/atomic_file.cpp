/*
 * Replaces a file by writing a mkstemp file beside it, giving it the target's permission bits,
 * writing all bytes, flushing, closing and renaming it over the target. Every failure after the
 * temporary file exists unlinks it and reports the step with the errno text.
 */
#include "metadata/atomic_file.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

mode_t newFileMode(const char* path) {
    struct stat st {};
    if (::stat(path, &st) == 0)
        return st.st_mode & 07777;
    // umask can only be read by setting it, so it is set to 0 and restored at once; a mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".new-XXXXXX";
    auto fail = [&](const char* step, int fd) {
        // errno is saved first because close and unlink may change it.
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        if (error)
            *error =
                QStringLiteral("cannot write %1 (%2: %3)")
                    .arg(path, QLatin1String(step), QString::fromLocal8Bit(std::strerror(code)));
        return false;
    };

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const int code = errno;
        if (error)
            *error = QStringLiteral("cannot write %1 (creating the new file: %2)")
                         .arg(path, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    }
    ::fchmod(fd, newFileMode(target.constData()));
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // An interrupted write is retried; a write of zero bytes fails rather than looping
        // forever.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("writing", fd);
        done += n;
    }
    // Flushing before the rename keeps the new name from pointing at data not yet on disk.
    if (::fsync(fd) != 0)
        return fail("flushing", fd);
    if (::close(fd) != 0)
        return fail("closing", -1);
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail("renaming", -1);
    return true;
}

} // namespace vx
