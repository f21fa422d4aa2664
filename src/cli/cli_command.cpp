#include "cli/cli_command.h"

#include <cstdio>

namespace vx::cli {

std::vector<CliCommand>& Commands() {
    static std::vector<CliCommand> commands;
    return commands;
}

bool ParseOrExplain(QCommandLineParser& parser, const QStringList& args) {
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(args)) {
        PrintError(parser.errorText());
        return false;
    }
    if (parser.isSet(help))
        parser.showHelp(kExitOk);
    return true;
}

bool ParseOptionsOnly(QCommandLineParser& parser, const QStringList& args) {
    if (!ParseOrExplain(parser, args))
        return false;
    if (parser.positionalArguments().isEmpty())
        return true;
    PrintError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]));
    return false;
}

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

void PrintError(const QString& message) {
    std::fprintf(stderr, "vexcord-cli: %s\n",
                 EscapeControlCharacters(message).toLocal8Bit().constData());
}

void PrintLine(const QString& line) {
    std::fprintf(stdout, "%s\n", EscapeControlCharacters(line, true).toUtf8().constData());
}

} // namespace vx::cli
