/*
 * Keeps the list of commands and the argument parsing they share. Commands() is a function-local
 * static, so RegisterCommand objects built during static initialisation in other files can push
 * into it whatever order those files initialise in.
 */
#include "cli/cli_command.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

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
    if (parser.isSet(help)) {
        // Qt names the program by its path alone; the usage line needs the command too.
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        const QString program = usage + QCoreApplication::arguments().value(0);
        // Example: with program path "/usr/bin/vexcord-cli" and args[0] "vexcord-cli burn", the
        // line becomes "Usage: vexcord-cli burn ...". Help text that starts any other way is left
        // as Qt wrote it.
        if (text.startsWith(program + QLatin1Char(' ')))
            text.replace(0, program.size(), usage + args.value(0));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::exit(kExitOk);
    }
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

} // namespace vx::cli
