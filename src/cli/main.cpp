/*
 * Entry point of the command-line tool. It checks the first argument for the version and help
 * flags, then hands the remaining arguments to the command whose name matches exactly and returns
 * that command's exit code.
 */
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "cli/cli_command.h"
#include "platform/memory_tuning.h"
#include "platform/process_signals.h"

using namespace vx::cli;

namespace {

void printUsage(FILE* out) {
    std::fprintf(out, "Usage: vexcord-cli <command> [options]\n\n"
                      "Rips audio CDs, converts audio files and records audio CDs.\n\n"
                      "Commands:\n");
    // The copy is sorted by name only for this listing; dispatch below walks Commands() in its own
    // order.
    std::vector<CliCommand> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const CliCommand& a, const CliCommand& b) { return qstrcmp(a.name, b.name) < 0; });
    for (const CliCommand& c : sorted)
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\nRun 'vexcord-cli <command> --help' for the options of a command.\n");
}

} // namespace

int main(int argc, char** argv) {
    vx::KeepLargeBlocksMapped();
    vx::IgnoreFileSizeLimitSignal();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vexcord-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXCORD_VERSION));
    const QStringList args = QCoreApplication::arguments();

    // Giving no command is a usage error, and the usage then goes to stderr rather than stdout.
    if (args.size() < 2) {
        printUsage(stderr);
        return kExitUsage;
    }
    const QString first = args[1];
    if (first == QLatin1String("--version") || first == QLatin1String("-v")) {
        std::printf("vexcord-cli %s\n", VEXCORD_VERSION);
        return kExitOk;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help")) {
        printUsage(stdout);
        return kExitOk;
    }
    for (const CliCommand& c : Commands()) {
        if (first == QLatin1String(c.name)) {
            QStringList rest = args.mid(2);
            // The command gets a list that starts with "vexcord-cli <name>" where a program name
            // would stand, followed by its own options.
            rest.prepend(QStringLiteral("vexcord-cli ") + first);
            return c.run(rest);
        }
    }
    PrintError(QStringLiteral("unknown command '%1' (see vexcord-cli --help)").arg(first));
    return kExitUsage;
}
