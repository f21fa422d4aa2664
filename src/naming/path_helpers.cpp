/*
 * String helpers on "/"-separated paths, plus a few file-system calls made through QDir.
 * nameStart, the index just after the last "/", marks where the file name begins for the extension
 * and name helpers. The listing functions use those helpers to split a pattern into a folder and a
 * mask.
 */
#include "naming/path_helpers.h"

#include <QDir>
#include <QFileInfo>

namespace vx {
namespace {
qsizetype nameStart(const QString& path) {
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}
} // namespace

QString GetFileExtension(const QString& path) {
    const qsizetype start = nameStart(path);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // "a/b.tar.gz" gives ".gz". A dot inside a folder name ("d.x/f") or at the start of the name
    // (".hidden") gives no extension.
    if (dot <= start)
        return {};
    return path.mid(dot);
}

QString StripFileExtension(const QString& path) {
    const qsizetype start = nameStart(path);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < start)
        return path;
    // "a/b.c" gives "a/b"; a dot that appears only in a folder name leaves the path whole.
    return path.left(dot);
}

QString ExtractFileNamePart(const QString& path, bool withoutExtension) {
    QString name = path.mid(nameStart(path));
    if (withoutExtension) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // Cuts at the last dot of the name, so ".hidden" becomes empty.
        if (dot >= 0)
            name.truncate(dot);
    }
    return name;
}

QString ExtractFolderPart(const QString& path, bool withoutSeparator) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    // "/m/a.wav" gives "/m" or "/m/"; a path with no "/" gives an empty text.
    return path.left(withoutSeparator ? slash : slash + 1);
}

void CreateFolderPath(const QString& path) {
    // The search starts at index 1, so the leading "/" of an absolute path causes no empty mkdir.
    // Each prefix ending before a "/" is created, so "/m/a/b.wav" creates "/m" and "/m/a" but not
    // the name itself. mkdir results are not checked, so folders that already exist are simply
    // passed over.
    for (qsizetype i = path.indexOf(QLatin1Char('/'), 1); i > 0;
         i = path.indexOf(QLatin1Char('/'), i + 1))
        QDir().mkdir(path.left(i));
}

QStringList ListMatchingFiles(const QString& pattern) {
    const QString folder = ExtractFolderPart(pattern, false);
    const QString mask = ExtractFileNamePart(pattern, false);
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList out;
    for (const QString& name :
         dir.entryList({mask}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        out << folder + name;
    return out;
}

QStringList ListFolderFiles(const QString& folder, const QString& mask) {
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return ListMatchingFiles(f + mask);
}

QString ShortenPathToWidth(const std::function<int(const QString&)>& measure, const QString& path,
                           int width) {
    const qsizetype first = path.indexOf(QLatin1Char('/'));
    if (first < 0)
        return path;
    const QString head = path.left(first);
    QStringList rest = path.mid(first + 1).split(QLatin1Char('/'));
    QString text = path;
    // rest holds the folders after the first one and, last, the file name.
    const int firstFolder = head.isEmpty() ? 1 : 0; // "/a/…": "a" is the first folder
    QString kept = firstFolder ? QLatin1Char('/') + rest.value(0) : head;
    if (firstFolder)
        rest.removeFirst();
    // Keeps the first folder and the file name and removes the folders between them one at a time,
    // until the text is narrower than width or only the name remains. "/home/u/music/a.wav"
    // becomes "/home/.../music/a.wav", then "/home/.../a.wav". The result may still be wider than
    // width.
    while (measure(text) >= width && rest.size() > 1) {
        rest.removeFirst();
        text = kept + QStringLiteral("/.../") + rest.join(QLatin1Char('/'));
    }
    return text;
}

} // namespace vx
