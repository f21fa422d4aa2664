/*
 * Computes where a rip writes its files. CheckOutputFolder validates and normalises the folder,
 * and TrackRelativePath expands the template and passes it through RemoveReservedCharacters and
 * ConfineRelativeName. AssignTrackOutputPaths joins the two for each selected track.
 * ConfineRelativeName is also the last step of JoinOutputPath, so every name built here has
 * control characters and "/" removed, "." and ".." replaced, and long parts cut by cutToBytes.
 */
#include "naming/output_paths.h"

#include <QStringList>

#include "naming/file_naming.h"
#include "platform/folders.h"

namespace vx {

FolderCheck CheckOutputFolder(const QString& text) {
    QString folder = text;
    if (folder.isEmpty())
        return {{}, QString::fromLatin1(kMsgOutputFolderMissing)};
    // For "~/Music", the text after "~/" is appended to HomeFolder(); "~" alone gives HomeFolder()
    // as it stands.
    if (folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/")))
        folder = QString::fromStdString(HomeFolder()) + folder.mid(2);
    if (!folder.startsWith(QLatin1Char('/')))
        return {{}, QString::fromLatin1(kMsgFolderNotAbsolute)};
    // "/mnt/music" becomes "/mnt/music/", so callers can append a name directly.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return {folder, {}};
}

QString TidyOutputFolderText(const QString& text) {
    // "/a/" becomes "/a", and "/" stays "/"; only one trailing "/" is removed.
    if (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        return text.left(text.size() - 1);
    return text;
}

namespace {

// Keeps the longest prefix of whole characters that fits: 130 "é" (260 bytes) are cut to 120 (240
// bytes). A surrogate pair, 4 UTF-8 bytes, is taken or left as one unit.
QString cutToBytes(const QString& name, int maxBytes) {
    if (name.toUtf8().size() <= maxBytes)
        return name;
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Keep surrogate pairs whole.
        qsizetype n = (name[i].isHighSurrogate() && i + 1 < name.size()) ? 2 : 1;
        int len = name.mid(i, n).toUtf8().size();
        if (bytes + len > maxBytes)
            break;
        out += name.mid(i, n);
        bytes += len;
        i += n - 1;
    }
    return out;
}

} // namespace

QString ConfineRelativeName(const QString& relative) {
    QStringList parts;
    for (QString part : relative.split(QLatin1Char('\\'))) {
        // Cleaning happens before the "." and ".." test, so a part that is "." + control character
        // + "." becomes ".." and then "_". Parts left empty, such as between two backslashes, are
        // dropped.
        part.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 0x7f; });
        part.replace(QLatin1Char('/'), QString());
        if (part.isEmpty())
            continue;
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            part = QStringLiteral("_");
        parts << cutToBytes(part, kMaxNameBytes);
    }
    if (parts.isEmpty())
        return QStringLiteral("_"); // never name the folder itself
    return parts.join(QLatin1Char('/'));
}

QString JoinOutputPath(const QString& folder, const QString& relativeName) {
    return folder + ConfineRelativeName(RemoveReservedCharacters(relativeName));
}

QString TrackRelativePath(const QString& fileTemplate, const CSongInfo& song,
                          const NamingOptions& options) {
    return ConfineRelativeName(
        RemoveReservedCharacters(ExpandFileNameTemplate(fileTemplate, song, options)));
}

std::optional<QString> AssignTrackOutputPaths(CDISCINFO& disc, const QString& outputFolder,
                                              const QString& fileTemplate, CopyMode mode,
                                              const NamingOptions& options) {
    FolderCheck check = CheckOutputFolder(outputFolder);
    if (!check.message.isEmpty())
        return check.message;

    // The count of selected tracks decides whether the number suffix is needed.
    int selected = 0;
    for (const CTRACKINFO& t : disc.tracks)
        selected += t.selected ? 1 : 0;

    QString tmpl = fileTemplate;
    const QString lower = tmpl.toLower();
    // With more than one selected track and a template naming neither <number> nor <title> (in any
    // case), " (Track <number>)" is appended so the names differ. Single-file mode writes one file
    // and gets no suffix.
    if (!lower.contains(QLatin1String("<number>")) && !lower.contains(QLatin1String("<title>")) &&
        mode != CopyMode::SingleFile && selected > 1)
        tmpl += QString::fromLatin1(kTrackNumberSuffix);

    QString previous;
    bool havePrevious = false;
    for (CTRACKINFO& t : disc.tracks) {
        if (!t.selected)
            continue;
        t.outputPath = check.folder + TrackRelativePath(tmpl, t.song, options);
        // Each path is compared only with the path of the previous selected track. On a match the
        // function returns at once, and the paths already assigned stay in place.
        if (havePrevious && t.outputPath == previous && mode != CopyMode::SingleFile)
            return QString::fromLatin1(kMsgNamesNotUnique);
        previous = t.outputPath;
        havePrevious = true;
    }
    return std::nullopt;
}

QString PlaylistPath(const QString& firstOutputPath, const CSongInfo& firstSong, bool compilation,
                     const NamingOptions& options) {
    // The folder part keeps its "/"; a path without any "/" gives an empty folder.
    const QString folder = firstOutputPath.left(firstOutputPath.lastIndexOf(QLatin1Char('/')) + 1);
    // The playlist name goes through the same naming options as the tracks, so lower-casing and
    // reserved-character handling apply to it too.
    const QString name = ExpandFileNameTemplate(
        compilation ? QStringLiteral("<album>.m3u") : QStringLiteral("<artist> - <album>.m3u"),
        firstSong, options);
    return JoinOutputPath(folder, name);
}

} // namespace vx
