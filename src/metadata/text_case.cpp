#include "metadata/text_case.h"

#include "naming/latin_letters.h"

namespace vx {
namespace {

// Walks the lower-cased text run of letters by run; raise(text, start, end) decides whether
// the run's first letter is upper-cased. After a run, the one non-letter after it is skipped.
template <typename Raise> QString caseRuns(const QString& text, Raise raise) {
    QString s = text.toLower();
    qsizetype i = 0;
    while (i < s.size()) {
        if (!IsLatinLetter(s[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < s.size() && IsLatinLetter(s[end]))
            ++end;
        if (raise(s, i, end))
            s[i] = ToUpperLatin(s[i]);
        i = end + 1;
    }
    return s;
}

} // namespace

QString CapitalizeText(const QString& text) {
    return caseRuns(text, [](const QString& s, qsizetype start, qsizetype) {
        return start == 0 || s[start - 1] != QLatin1Char('\'');
    });
}

QString SentenceCaseText(const QString& text) {
    return caseRuns(text, [](const QString& s, qsizetype start, qsizetype end) {
        if (start == 0 || s[start - 1] == QLatin1Char('.'))
            return true;
        return end == start + 1 && s[start] == QLatin1Char('i') &&
               s[start - 1] == QLatin1Char(' ') && end < s.size() && s[end] == QLatin1Char(' ');
    });
}

} // namespace vx
