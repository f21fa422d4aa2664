// vexcord-cli drives: every CD reader with its name and read speeds.

#include <QJsonArray>
#include <QJsonObject>

#include "cli/cd_drive_access.h"
#include "cli/cli_command.h"
#include "cli/json_output.h"

namespace vx::cli {
namespace {

// Implements the drives command. After parsing the options, it opens the reader list through
// OpenDriveForCommand with an empty device. It then prints each reader's index, name and speed
// labels, either as one tab-separated line per reader or as a JSON array. The array is printed
// once, after the loop has collected every reader.
int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists every CD reader: physical drives, the disc images of the drive list and the "
        "demo disc, with the read speeds each offers."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOption(json);
    if (!ParseOptionsOnly(parser, args))
        return kExitUsage;
    OpenedDrive opened;
    // Failing to open the readers gives a failure exit before anything is printed.
    if (!OpenDriveForCommand(QString(), opened))
        return kExitFailed;
    QJsonArray list;
    for (const auto& reader : opened.readers) {
        if (parser.isSet(json)) {
            list.append(QJsonObject{{"index", reader->Index()},
                                    {"name", reader->Name()},
                                    {"device", reader->DevicePath()},
                                    {"speeds", QJsonArray::fromStringList(reader->SpeedLabels())}});
        } else {
            // The speed labels are joined with ', ' into the third tab-separated column.
            PrintLine(QStringLiteral("%1\t%2\t%3")
                          .arg(reader->Index())
                          .arg(reader->Name(), reader->SpeedLabels().join(QStringLiteral(", "))));
        }
    }
    if (parser.isSet(json))
        PrintJson(list);
    return kExitOk;
}

RegisterCommand reg({"drives", "list the CD readers and their speeds", run});

} // namespace
} // namespace vx::cli
