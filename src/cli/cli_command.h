#pragma once
// The commands of vexcord-cli. Each lives in its own file and registers itself here.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "cli/terminal_text.h"

namespace vx::cli {

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

struct CliCommand {
    const char* name;
    const char* summary;
    std::function<int(const QStringList& args)> run; // args[0] is "vexcord-cli <name>"
};

std::vector<CliCommand>& Commands();

struct RegisterCommand {
    RegisterCommand(CliCommand command) { Commands().push_back(std::move(command)); }
};

// Parses the arguments with --help added; prints the error and returns false on bad use.
// A --help request prints the help and exits with 0.
bool ParseOrExplain(QCommandLineParser& parser, const QStringList& args);

// ParseOrExplain for a command that takes options only: a positional argument is an error.
bool ParseOptionsOnly(QCommandLineParser& parser, const QStringList& args);

} // namespace vx::cli
