/*
 * Escapes control characters in text from outside before it reaches a terminal: errors go to
 * stderr with a prefix in the local encoding, and lines go to a chosen stream in UTF-8 with tabs
 * kept.
 */
#include "cli/terminal_text.h"

namespace vx::cli {

QString EscapeControlCharacters(const QString& text, bool keepTabs) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // These are the C0 codes, DEL and the C1 range. None is above 0x9f, so two hex digits
        // always fit; ESC becomes the four characters \x1b.
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        if (!control || (keepTabs && u == '\t'))
            out += c;
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

void PrintError(const QString& message) {
    std::fprintf(stderr, "vexcord-cli: %s\n",
                 EscapeControlCharacters(message).toLocal8Bit().constData());
}

void PrintLine(const QString& line, FILE* out) {
    std::fprintf(out, "%s\n", EscapeControlCharacters(line, true).toUtf8().constData());
}

} // namespace vx::cli
