#include "naming/companion_lists.h"

#include <QFile>

#include "platform/folders.h"

namespace vx {

QStringList ParseCompanionList(const QByteArray& bytes) {
    QStringList out;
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
    for (const std::string& folder : {UserConfigFolder(), ProgramFolder()}) {
        QFile file(QString::fromStdString(folder) + QString::fromLatin1(fileName));
        if (file.open(QIODevice::ReadOnly))
            return ParseCompanionList(file.read(kMaxCompanionListBytes));
    }
    return {};
}

} // namespace vx
