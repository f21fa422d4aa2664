#include "cli/terminal_text.h"

namespace vx::cli {

QString EscapeControlCharacters(const QString& text, bool keepTabs) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        if (!control || (keepTabs && u == '\t'))
            out += c;
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace vx::cli
