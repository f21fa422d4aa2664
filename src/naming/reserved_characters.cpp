/*
 * Maps the eight characters a file name cannot hold to replacements chosen in the settings, and
 * cleans up finished paths. ReservedSlotOf is the one lookup from the fixed kReserved order to
 * table slots, and LoadNamingOptions fills the table in that same order, so the two lists must
 * stay aligned. ReplaceReservedCharacters works on name parts, while RemoveReservedCharacters and
 * TidyFolderSeparators work on a whole path.
 */
#include "naming/reserved_characters.h"

#include "app/settings.h"
#include "naming/latin_letters.h"

namespace vx {
namespace {
constexpr char16_t kReserved[8] = {u'/', u'*', u'<', u'>', u':', u'?', u'"', u'|'};
}

NamingOptions LoadNamingOptions(const TSettings& settings) {
    // Listed in kReserved order with the space last, so sources[i] feeds replacements[i] and the
    // ninth entry lands in kSpaceSlot.
    const TextCode* sources[ReservedCharacterTable::kSlots] = {
        &codes::ReplaceSlash,   &codes::ReplaceAsterisk, &codes::ReplaceLess,
        &codes::ReplaceGreater, &codes::ReplaceColon,    &codes::ReplaceQuestion,
        &codes::ReplaceQuote,   &codes::ReplaceBar,      &codes::ReplaceSpace};
    NamingOptions options;
    for (int i = 0; i < ReservedCharacterTable::kSlots; ++i)
        options.table.replacements[i] =
            settings.Read(*sources[i]).left(ReservedCharacterTable::kMaxReplacementLength);
    options.convertSpaces = settings.Read(codes::ConvertSpaces);
    options.lowerCase = settings.Read(codes::LowerCaseNames);
    return options;
}

QChar ReservedCharacter(int slot) {
    return QChar(kReserved[slot]);
}

int ReservedSlotOf(QChar c) {
    for (int i = 0; i < 8; ++i)
        if (c.unicode() == kReserved[i])
            return i;
    return -1;
}

QString ReplaceReservedCharacters(const QString& text, bool convertSpaces,
                                  const ReservedCharacterTable& table) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // A reserved character is always replaced, whether or not spaces are converted, and an
        // empty replacement drops it: with slot 0 "-" and slot 4 empty, "AC/DC: Live" becomes
        // "AC-DC Live".
        if (int slot = ReservedSlotOf(c); slot >= 0)
            out += table.replacements[slot];
        else if (convertSpaces && c == QLatin1Char(' '))
            out += table.replacements[ReservedCharacterTable::kSpaceSlot];
        else
            out += c;
    }
    return out;
}

QString RemoveReservedCharacters(const QString& path) {
    // Only a path longer than three characters that starts "X:\" keeps its colon at index 1, so
    // "C:\a?b" becomes "C:\ab".
    const bool drivePrefix = path.size() > 3 && IsLatinLetter(path[0]) &&
                             path[1] == QLatin1Char(':') && path[2] == QLatin1Char('\\');
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (ReservedSlotOf(path[i]) >= 0 && !(drivePrefix && i == 1))
            continue;
        out += path[i];
    }
    qsizetype first = 0, last = out.size();
    while (first < last && out[first].unicode() <= 32)
        ++first;
    while (last > first && out[last - 1].unicode() <= 32)
        --last;
    return out.mid(first, last - first);
}

QString TidyFolderSeparators(const QString& path) {
    QString s = path;
    // Walks from the end, so each removal only shifts text already handled: in "a .\b" the " ."
    // before the backslash goes, giving "a\b".
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] != QLatin1Char('\\'))
            continue;
        qsizetype j = i;
        while (j > 0 && (s[j - 1] == QLatin1Char('\\') || s[j - 1] == QLatin1Char(' ') ||
                         s[j - 1] == QLatin1Char('.')))
            --j;
        s.remove(j, i - j);
        i = j;
    }
    return s;
}

} // namespace vx
