/*
 * Turns a comma-separated list of track numbers and dash ranges into a sorted set with no
 * duplicates, and rejects the whole list if any part is bad.
 */
#include "cli/track_selection.h"

#include <QStringList>

namespace vx::cli {

std::set<uint32_t> ParseTrackSelection(const QString& text, QString& error) {
    std::set<uint32_t> out;
    auto number = [](const QString& s, bool& ok) {
        const uint32_t n = s.trimmed().toUInt(&ok);
        ok = ok && n >= 1 && n <= 99;
        return n;
    };
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok1 = false, ok2 = true;
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        // A part is split at its first dash, so "3-5" gives 3 and 5. "-3" and an empty part such
        // as the middle of "1,,2" fail, because an empty number is not read.
        const uint32_t from = number(dash < 0 ? part : part.left(dash), ok1);
        const uint32_t to = dash < 0 ? from : number(part.mid(dash + 1), ok2);
        // "5-3" fails here because to is below from.
        if (!ok1 || !ok2 || to < from) {
            error =
                QStringLiteral("'%1' is not a track list such as 1,3-5 (tracks 1 to 99)").arg(text);
            return {};
        }
        for (uint32_t n = from; n <= to; ++n)
            out.insert(n);
    }
    return out;
}

} // namespace vx::cli
