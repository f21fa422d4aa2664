// vexcord-cli lookup: asks the CDDB service about the disc in a drive, applies a match and
// keeps it in the local CD database.

#include <QJsonArray>

#include "app/settings.h"
#include "cli/cli_command.h"
#include "cli/cli_freedb.h"
#include "cli/json_output.h"
#include "metadata/disc_metadata.h"

namespace vx::cli {
namespace {

// Implements the lookup command. It checks --pick, reads the freedb server settings and the disc's
// table of contents, and queries the service under a timeout. It then applies the picked match to
// a track list filled from the table of contents and saves the result to the local CD database.
// The matches and the disc are printed even when saving fails, and the exit status then reports
// the failure.
int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Looks the disc up in freedb, lists the matches, applies the first (or --pick N) and "
        "saves it to the local CD database."));
    const QCommandLineOption device = DeviceOption();
    const QCommandLineOption pick(QStringLiteral("pick"),
                                  QStringLiteral("Apply match N of the list (from 1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    const FreedbOptions freedb;
    parser.addOption(device);
    parser.addOption(pick);
    parser.addOption(json);
    freedb.AddTo(parser);
    if (!ParseOptionsOnly(parser, args))
        return kExitUsage;
    bool ok = false;
    // --pick counts from 1 and defaults to 1; 0, negative or non-numeric values are refused before
    // any settings, drive or network access.
    const int chosen = parser.value(pick).toInt(&ok);
    if (!ok || chosen < 1) {
        PrintError(QStringLiteral("--pick must be a match number from 1"));
        return kExitUsage;
    }
    auto settings = TSettings::OpenForProgramStart();
    FreedbServerSettings server;
    int timeout = 0;
    if (!freedb.Read(parser, *settings, server, timeout))
        return kExitUsage;

    OpenedDrive opened;
    CDDA_TOC toc;
    if (!ReadDiscToc(parser.value(device), opened, toc))
        return kExitFailed;

    // The retrieving status goes to stderr, and only for text output.
    if (!parser.isSet(json))
        std::fprintf(stderr, "%s\n", kRetrievingStatus);
    std::atomic<bool> cancel{false};
    FreedbQueryResult result;
    {
        // CancelAfter lives only in this block, so its timeout covers the query and nothing after
        // it.
        CancelAfter limit(cancel, timeout);
        result = RunFreedbQuery(FreedbDiscOf(toc), server, cancel);
    }
    if (result.matches.empty()) {
        PrintError(QStringLiteral("%1%2").arg(
            QLatin1String(kNoFreedbData),
            result.error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(result.error)));
        return kExitFailed;
    }
    // A pick beyond the list is a usage error, e.g. --pick 3 when there are 2 matches.
    if (chosen > static_cast<int>(result.matches.size())) {
        PrintError(QStringLiteral("--pick %1: there are only %2 matches")
                       .arg(chosen)
                       .arg(result.matches.size()));
        return kExitUsage;
    }

    // chosen counts from 1, so --pick 1 takes element 0.
    const FreedbMatch& match = result.matches[static_cast<size_t>(chosen - 1)];
    TrackListModel list;
    FillTrackListFromToc(toc, list);
    uint32_t revision = 0;
    // The match overwrites the track list filled from the TOC and sets revision, which
    // SaveDiscData then stores with it.
    ApplyFreedbMatch(match, toc, list, revision);
    QString error;
    const bool saved = SaveDiscData(toc, list, revision, &error);
    if (!saved)
        PrintError(error);

    // JSON gets every match and the applied pick along with the disc, plus whether the save
    // succeeded.
    if (parser.isSet(json)) {
        QJsonArray matches;
        for (const FreedbMatch& m : result.matches)
            matches.append(QJsonObject{{"title", m.entry.title},
                                       {"category", m.entry.category},
                                       {"discId", m.entry.discId}});
        QJsonObject out = DiscJson(list);
        out["matches"] = matches;
        out["applied"] = chosen;
        out["revision"] = qint64(revision);
        out["saved"] = saved;
        PrintJson(out);
    } else {
        PrintLine(QStringLiteral("Matches:"));
        // The applied match is marked with '*' and the others with a space, numbered from 1 as
        // --pick counts.
        for (size_t i = 0; i < result.matches.size(); ++i)
            PrintLine(
                QStringLiteral("%1 %2. %3")
                    .arg(i + 1 == static_cast<size_t>(chosen) ? QLatin1Char('*') : QLatin1Char(' '))
                    .arg(i + 1)
                    .arg(result.matches[i].ListText()));
        PrintDisc(list);
    }
    return saved ? kExitOk : kExitFailed;
}

RegisterCommand reg({"lookup", "look a disc up in freedb and keep it in the local database", run});

} // namespace
} // namespace vx::cli
