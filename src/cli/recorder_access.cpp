/*
 * Resolves the recorder option to a device in the shared device table. Device paths and virtual
 * names are passed to detection as extra devices and then must match a detected device's name
 * exactly. For any other text, empty means the first recorder, a number means an index, and
 * anything else must be the case-insensitive start of exactly one description.
 */
#include "cli/recorder_access.h"

#include "cd/device_table.h"
#include "cd/virtual_recorder_options.h"
#include "cli/cli_command.h"

namespace vx::cli {

QCommandLineOption RecorderOption() {
    return QCommandLineOption({QStringLiteral("r"), QStringLiteral("recorder")},
                              QStringLiteral("Recorder: its index (see 'recorders'), a device "
                                             "path or a virtual: name."),
                              QStringLiteral("RECORDER"));
}

bool RecorderNameUsable(const QString& recorder) {
    const std::string name = recorder.toStdString();
    // Only virtual names are checked here; anything else is accepted now and judged when it is
    // opened.
    if (!IsVirtualRecorderName(name))
        return true;
    VirtualRecorderOptions options;
    std::string error;
    if (ParseVirtualRecorderName(name, options, &error))
        return true;
    PrintError(QStringLiteral("cannot open recorder '%1': %2")
                   .arg(recorder, QString::fromStdString(error)));
    return false;
}

CDevice* OpenRecorderForCommand(const QString& recorder) {
    const bool named = recorder.startsWith(QLatin1String(kVirtualRecorderPrefix)) ||
                       recorder.startsWith(QLatin1Char('/'));
    std::vector<std::string> extra;
    if (named)
        extra.push_back(recorder.toStdString());
    DeviceTable& table = Devices();
    const DetectReport report = DetectDevices(table, extra);
    if (named) {
        for (int i = 0; i < table.Count(); ++i)
            if (QString::fromStdString(table[i]->GetName()) == recorder)
                return table[i];
        // Each detection problem is appended after "; " to show why the named device is missing.
        QString why;
        for (const std::string& p : report.problems)
            why += QStringLiteral("; ") + QString::fromStdString(p);
        PrintError(QStringLiteral("cannot open recorder '%1'%2").arg(recorder, why));
        return nullptr;
    }
    if (table.Count() == 0) {
        PrintError(QStringLiteral("No CD-recorders detected"));
        return nullptr;
    }
    if (recorder.isEmpty())
        return table[0];
    bool isIndex = false;
    const int index = recorder.toInt(&isIndex);
    // Negative numbers also parse as indexes, so "-1" is reported as out of range rather than
    // matched against descriptions.
    if (isIndex) {
        if (index >= 0 && index < table.Count())
            return table[index];
        PrintError(
            QStringLiteral("there is no recorder %1 (0 to %2)").arg(index).arg(table.Count() - 1));
        return nullptr;
    }
    CDevice* found = nullptr;
    for (int i = 0; i < table.Count(); ++i) {
        if (!QString::fromStdString(table[i]->GetDescription())
                 .startsWith(recorder, Qt::CaseInsensitive))
            continue;
        // A second match ends the search with an error instead of taking the first one.
        if (found) {
            PrintError(QStringLiteral("'%1' names more than one recorder").arg(recorder));
            return nullptr;
        }
        found = table[i];
    }
    if (!found)
        PrintError(QStringLiteral("no recorder is called '%1' (see 'vexcord-cli recorders')")
                       .arg(recorder));
    return found;
}

} // namespace vx::cli
