// vexcord-cli recorders, disc-info, drive-info and erase: the recorders and their discs.

#include <QJsonArray>
#include <QJsonObject>

#include "cd/device_table.h"
#include "cli/cli_command.h"
#include "cli/json_output.h"
#include "cli/recorder_access.h"
#include "writer/device_recording.h"
#include "writer/disc_information.h"

namespace vx::cli {
namespace {

// One option object shared by the parsers of recorders, disc-info and drive-info; each command
// builds its own parser and adds it there.
const QCommandLineOption kJson(QStringLiteral("json"), QStringLiteral("JSON output."));

// Joins the capability labels in a fixed order, so a drive that writes CD-R and has BURN-Proof
// gives "CD-R, BURN-Proof"; a drive with none of the four gives an empty string.
QString writes(CDevice& d) {
    QStringList what;
    if (d.CanWriteCDR())
        what << QStringLiteral("CD-R");
    if (d.CanWriteCDRW())
        what << QStringLiteral("CD-RW");
    if (d.CanTestWrite())
        what << QStringLiteral("test write");
    if (d.HasBurnProof())
        what << QStringLiteral("BURN-Proof");
    return what.join(QStringLiteral(", "));
}

// Detection problems go to stderr but do not change the exit status, so the command returns
// kExitOk even when detection reports problems or finds no recorder.
int recorders(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the CD recorders: physical drives, then the virtual recorders of the recorder "
        "list file."));
    parser.addOption(kJson);
    if (!ParseOptionsOnly(parser, args))
        return kExitUsage;
    DeviceTable& table = Devices();
    const DetectReport report = DetectDevices(table, {});
    for (const std::string& p : report.problems)
        PrintError(QString::fromStdString(p));
    QJsonArray list;
    // The loop index is the recorder's position in the device table, and it is printed as the
    // recorder's index.
    for (int i = 0; i < table.Count(); ++i) {
        CDevice& d = *table[i];
        const QString name = QString::fromStdString(d.GetName());
        const QString description = QString::fromStdString(d.GetDescription());
        // In JSON the "name" key holds the device's description and "path" holds its GetName()
        // value, the same two strings the text line prints second and third.
        if (parser.isSet(kJson))
            list.append(QJsonObject{{"index", i},
                                    {"name", description},
                                    {"path", name},
                                    {"virtual", d.IsVirtual()},
                                    {"writes", writes(d)},
                                    {"maxWriteSpeed", d.GetMaxWriteSpeed()}});
        else
            PrintLine(QStringLiteral("%1\t%2\t%3\t%4").arg(i).arg(description, name, writes(d)));
    }
    // JSON mode always prints the array, which is "[]" when nothing was found; the "No
    // CD-recorders detected" line appears only in text mode.
    if (parser.isSet(kJson))
        PrintJson(list);
    else if (table.Count() == 0)
        PrintLine(QStringLiteral("No CD-recorders detected"));
    return kExitOk;
}

// With json null each row is printed as "key<TAB>value"; otherwise rows are inserted as keys, so a
// later row with the same key replaces an earlier one.
void printRows(const InfoRows& rows, QJsonObject* json) {
    for (const auto& [k, v] : rows) {
        if (json)
            json->insert(k, v);
        else
            PrintLine(k + QLatin1Char('\t') + v);
    }
}

// Parses a recorder command's options and opens its recorder; null with the exit status in
// *status when that fails.
CDevice* parseAndOpen(QCommandLineParser& parser, const QStringList& args,
                      const QCommandLineOption& recorder, int* status) {
    // Option errors and an unusable recorder name are usage errors; only a failure to open the
    // named recorder counts as kExitFailed. On success *status is left as the caller set it.
    if (!ParseOptionsOnly(parser, args)) {
        *status = kExitUsage;
        return nullptr;
    }
    if (!RecorderNameUsable(parser.value(recorder))) {
        *status = kExitUsage;
        return nullptr;
    }
    CDevice* d = OpenRecorderForCommand(parser.value(recorder));
    if (!d)
        *status = kExitFailed;
    return d;
}

int discInfo(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("What the recorder's disc reports: its state, capacity and tracks."));
    const QCommandLineOption recorder = RecorderOption();
    parser.addOptions({recorder, kJson});
    int status = kExitOk;
    CDevice* d = parseAndOpen(parser, args, recorder, &status);
    if (!d)
        return status;
    // The disc information and the full TOC are queried separately, so the track rows can still
    // print when the disc information reply is missing.
    const DiscInfoReplies replies = QueryDiscInformation(*d);
    const auto tracks = FullTocTrackRows(QueryFullToc(*d));
    QJsonObject json;
    const bool asJson = parser.isSet(kJson);
    printRows(DiscInformationRows(replies), asJson ? &json : nullptr);
    QJsonArray trackList;
    // The header line is printed only in text mode and only when there is at least one track row.
    if (!asJson && !tracks.empty())
        PrintLine(QStringLiteral("Session\tTrack\tMode\tAddress\tLength"));
    for (const TocTrackRow& t : tracks) {
        if (asJson)
            trackList.append(QJsonObject{{"session", t.session},
                                         {"track", t.track},
                                         {"mode", t.mode},
                                         {"address", t.address},
                                         {"length", t.length}});
        else
            PrintLine(QStringList{t.session, t.track, t.mode, t.address, t.length}.join('\t'));
    }
    if (asJson) {
        // The "tracks" key is always present in JSON output, as an empty array for a disc with no
        // TOC rows.
        json.insert(QStringLiteral("tracks"), trackList);
        PrintJson(json);
    }
    // The exit status depends only on the disc information reply, not on whether the TOC gave any
    // tracks.
    return replies.discInfo ? kExitOk : kExitFailed;
}

int driveInfo(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("What the recorder can do."));
    const QCommandLineOption recorder = RecorderOption();
    parser.addOptions({recorder, kJson});
    int status = kExitOk;
    CDevice* d = parseAndOpen(parser, args, recorder, &status);
    if (!d)
        return status;
    QJsonObject json;
    // The rows come from the drive's capabilities page plus its type name; once the recorder is
    // open, this command always exits with kExitOk.
    printRows(DriveInformationRows(CapabilitiesPageOf(*d), QString::fromLatin1(d->GetTypeName())),
              parser.isSet(kJson) ? &json : nullptr);
    if (parser.isSet(kJson))
        PrintJson(json);
    return kExitOk;
}

int erase(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Erases the CD-RW in the recorder: quickly (its table of contents) or, "
                       "with --full, all of it."));
    const QCommandLineOption recorder = RecorderOption();
    const QCommandLineOption full(QStringLiteral("full"), QStringLiteral("Full erase."));
    parser.addOptions({recorder, full});
    int status = kExitOk;
    CDevice* d = parseAndOpen(parser, args, recorder, &status);
    if (!d)
        return status;
    // The disc is checked before anything is blanked: a non-empty refusal message stops the
    // command with the disc untouched.
    if (const QString refusal = EraseRefusal(QueryDiscInformation(*d).discInfo);
        !refusal.isEmpty()) {
        PrintError(refusal);
        return kExitFailed;
    }
    PrintLine(QStringLiteral("Erasing disc..."));
    // --full selects BlankDisc; without it the quicker BlankMinimal is used.
    const bool ok = parser.isSet(full) ? d->BlankDisc() : d->BlankMinimal();
    if (!ok) {
        PrintError(QLatin1String(kEraseFailedText));
        return kExitFailed;
    }
    PrintLine(QLatin1String(kEraseDoneText));
    return kExitOk;
}

// These namespace-scope objects register each command's name, summary and handler when they are
// constructed during static initialisation.
RegisterCommand r1({"recorders", "list the CD recorders", recorders});
RegisterCommand r2({"disc-info", "what the recorder's disc reports", discInfo});
RegisterCommand r3({"drive-info", "what the recorder can do", driveInfo});
RegisterCommand r4({"erase", "erase the CD-RW in a recorder", erase});

} // namespace
} // namespace vx::cli
