/*
 * Loads and saves the companion text lists. Reading tries the user's config folder, then the data
 * folder, and hands the bytes to ParseCompanionList. Writing builds UTF-8 lines and replaces the
 * file in the config folder.
 */
#include "naming/companion_lists.h"

#include <QFile>

#include "platform/folders.h"
#include "platform/safe_file.h"

namespace vx {

QStringList ParseCompanionList(const QByteArray& bytes) {
    QStringList out;
    // The byte cap is applied before splitting, so the last line may be cut part way. Entry length
    // is measured in UTF-16 units after decoding. Whitespace-only lines are skipped; other entries
    // are kept untrimmed.
    const QByteArray text = bytes.left(kMaxCompanionListBytes);
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString entry = QString::fromUtf8(line);
        if (entry.trimmed().isEmpty() || entry.size() > kMaxCompanionEntryLength)
            continue;
        out << entry;
        if (out.size() == kMaxCompanionListEntries)
            break;
    }
    return out;
}

QStringList ReadCompanionList(const char* fileName) {
    for (const std::string& folder : {UserConfigFolder(), DataFolder()}) {
        QFile file(QString::fromStdString(folder) + QString::fromLatin1(fileName));
        // The first file that opens is used even when it is empty, so an empty user copy hides the
        // data folder's list.
        if (file.open(QIODevice::ReadOnly))
            return ParseCompanionList(file.read(kMaxCompanionListBytes));
    }
    return {};
}

bool WriteCompanionList(const char* fileName, const QStringList& entries, QString* error) {
    const std::string folder = UserConfigFolder();
    // A missing config folder is created with owner-only permissions (0700).
    if (!EnsureFolder(folder, 0700)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(QString::fromStdString(folder));
        return false;
    }
    QByteArray text;
    for (const QString& e : entries)
        text += e.toUtf8() + '\n';
    FileWriteError why;
    if (ReplaceFileContents(folder + fileName,
                            std::string_view(text.constData(), size_t(text.size())), &why)) {
        return true;
    }
    if (error)
        *error = QString::fromStdString(folder + fileName + ": " + why.message);
    return false;
}

} // namespace vx
