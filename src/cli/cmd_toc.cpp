// vexcord-cli toc: the table of contents of a disc, its disc ids and its CD-Text.

#include <QJsonArray>
#include <QJsonObject>
#include <cstring>
#include <memory>

#include "app/settings.h"
#include "cd/disc_ids.h"
#include "cd/msf.h"
#include "cd/toc_block.h"
#include "cd/toc_reader.h"
#include "cli/cd_drive_access.h"
#include "cli/cli_command.h"
#include "cli/cli_freedb.h"
#include "cli/json_output.h"

namespace vx::cli {
namespace {

// Formats the entry's absolute start as minutes, seconds and frames, two digits each, for example
// 02:31:74.
QString absoluteMsf(const CDDA_TOC_ENTRY& e) {
    return QString::asprintf("%02u:%02u:%02u", e.startMinute, e.startSecond, e.startFrame);
}

// A CD-Text field is a fixed array and need not end in a NUL. strnlen stops at the first NUL or at
// the array size, and the bytes are then read as UTF-8.
QString text(const char (&field)[CDDA_CDTEXT_STRING_BYTES]) {
    return QString::fromUtf8(field, qsizetype(strnlen(field, CDDA_CDTEXT_STRING_BYTES)));
}

int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads the table of contents of the disc in a drive: tracks, lead-out, the freedb "
        "and local disc ids and the CD-Text."));
    const QCommandLineOption device = DeviceOption();
    const QCommandLineOption mode(QStringLiteral("mode"),
                                  QStringLiteral("How to read it: auto, normal, session or "
                                                 "subcode (default auto)."),
                                  QStringLiteral("MODE"), QStringLiteral("auto"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOption(device);
    parser.addOption(mode);
    parser.addOption(json);
    const DiscLoadCommandOptions discLoad;
    const FreedbOptions freedb;
    discLoad.AddTo(parser);
    freedb.AddTo(parser);
    if (!ParseOptionsOnly(parser, args))
        return kExitUsage;
    // TocReadModeFromName clears modeOk for any word other than the four listed, which makes it a
    // usage error.
    bool modeOk = false;
    const TocReadMode readMode = TocReadModeFromName(parser.value(mode), &modeOk);
    if (!modeOk) {
        PrintError(QStringLiteral("--mode must be auto, normal, session or subcode"));
        return kExitUsage;
    }
    auto settings = TSettings::OpenForProgramStart();
    DiscLoadOptions loadOptions;
    FreedbServerSettings server;
    int timeout = 0;
    // If either option group fails to read its values, the command ends as a usage error before
    // any drive is opened.
    if (!discLoad.Read(parser, *settings, loadOptions) ||
        !freedb.Read(parser, *settings, server, timeout))
        return kExitUsage;
    OpenedDrive opened;
    CDDA_TOC toc;
    if (!ReadDiscToc(parser.value(device), opened, toc, readMode))
        return kExitFailed;
    // opened holds the drive for the rest of run, so this reference stays valid until run returns.
    CDR& drive = *opened.drive;
    // The CD-Text block is allocated on the heap and zeroed before the read, so any field the
    // drive does not fill reads back as an empty string.
    auto cdText = std::make_unique<CDDA_CDTEXT>();
    std::memset(cdText.get(), 0, sizeof *cdText);
    const bool hasCdText = drive.ReadCDText(*cdText) == CDDA_OK;
    DiscCodes codes;
    // If no codes are read, the MCN and ISRCs stay empty, and they are printed only when
    // non-empty.
    drive.ReadDiscCodes(codes); // none is fine: most discs have none
    // The disc-load sequence: the local database, CD-Text and freedb name the disc.
    LoadedDisc loaded;
    // The result of the disc load is not checked; loaded.list and its source name are printed
    // whatever was found.
    LoadDiscForCommand(drive, toc, loadOptions, server, timeout, loaded);
    const QString freedbId = FormatFreedbDiscId(ComputeFreedbDiscId(toc));
    const QString localId = FormatLocalDiscId(ComputeLocalDiscId(toc));

    if (parser.isSet(json)) {
        QJsonArray tracks;
        // Tracks are indexed by their own number, from firstTrack to lastTrack. Index 0 of entries
        // holds the lead-out, and index 0 of titles and performers holds the disc-wide CD-Text.
        for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
            const CDDA_TOC_ENTRY& e = toc.entries[t];
            QJsonObject track{
                {"number", int(t)},
                {"startLba", qint64(e.startLba)},
                {"startMsf", absoluteMsf(e)},
                {"lengthSectors", qint64(e.lengthSectors)},
                {"length", FormatMsf(Msf{e.lengthMinutes, e.lengthSeconds, e.lengthFrames})},
                {"type", (e.flags & CDDA_TRACK_FLAG_DATA) ? "data" : "audio"}};
            if (hasCdText) {
                track["title"] = text(cdText->titles[t]);
                track["performer"] = text(cdText->performers[t]);
            }
            if (!codes.isrcs[t].isEmpty())
                track["isrc"] = codes.isrcs[t];
            tracks.append(track);
        }
        QJsonObject out{{"drive", drive.Name()},
                        {"firstTrack", int(toc.firstTrack)},
                        {"lastTrack", int(toc.lastTrack)},
                        {"tracks", tracks},
                        {"leadOutLba", qint64(toc.entries[0].startLba)},
                        {"leadOutMsf", absoluteMsf(toc.entries[0])},
                        {"freedbDiscId", freedbId},
                        {"localDiscId", localId}};
        if (!codes.mcn.isEmpty())
            out["mcn"] = codes.mcn;
        // The disc data gets an extra source field, so JSON readers can tell where the names came
        // from.
        QJsonObject disc = DiscJson(loaded.list);
        disc["source"] = DiscSourceName(loaded);
        out["disc"] = disc;
        if (hasCdText)
            out["cdText"] = QJsonObject{{"title", text(cdText->titles[0])},
                                        {"performer", text(cdText->performers[0])}};
        PrintJson(out);
        return kExitOk;
    }
    PrintLine(QStringLiteral("Drive: %1").arg(drive.Name()));
    PrintLine(QStringLiteral("Tracks: %1-%2").arg(toc.firstTrack).arg(toc.lastTrack));
    PrintLine(QStringLiteral(" #  start LBA  start MSF  length sectors  length    type"));
    // Prints the same values as the JSON path. The %s fields take Latin-1 bytes, and fixed widths
    // such as %9u keep the columns aligned for LBAs of up to nine digits.
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
        const CDDA_TOC_ENTRY& e = toc.entries[t];
        PrintLine(QString::asprintf(
            "%2u  %9u  %s  %14u  %s  %s", t, e.startLba, absoluteMsf(e).toLatin1().constData(),
            e.lengthSectors,
            FormatMsf(Msf{e.lengthMinutes, e.lengthSeconds, e.lengthFrames}).toLatin1().constData(),
            (e.flags & CDDA_TRACK_FLAG_DATA) ? "data" : "audio"));
    }
    PrintLine(QStringLiteral("Lead-out: %1 (%2)")
                  .arg(toc.entries[0].startLba)
                  .arg(absoluteMsf(toc.entries[0])));
    PrintLine(QStringLiteral("freedb disc id: %1").arg(freedbId));
    PrintLine(QStringLiteral("Local disc id: %1").arg(localId));
    if (!codes.mcn.isEmpty())
        PrintLine(QStringLiteral("Catalogue number (MCN): %1").arg(codes.mcn));
    // ISRCs are listed in track order with the track number padded to two digits, for example
    // "ISRC of track 05".
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t)
        if (!codes.isrcs[t].isEmpty())
            PrintLine(QStringLiteral("ISRC of track %1: %2")
                          .arg(t, 2, 10, QLatin1Char('0'))
                          .arg(codes.isrcs[t]));
    PrintLine(QStringLiteral("Disc data from: %1").arg(DiscSourceName(loaded)));
    PrintDisc(loaded.list);
    if (hasCdText) {
        // The disc-wide CD-Text comes from index 0, in performer / title order, followed by one
        // line per track.
        PrintLine(QStringLiteral("CD-Text: %1 / %2")
                      .arg(text(cdText->performers[0]), text(cdText->titles[0])));
        for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t)
            PrintLine(QStringLiteral("  %1. %2 / %3")
                          .arg(t, 2, 10, QLatin1Char('0'))
                          .arg(text(cdText->performers[t]), text(cdText->titles[t])));
    }
    return kExitOk;
}

RegisterCommand reg({"toc", "read a disc's table of contents, disc ids and CD-Text", run});

} // namespace
} // namespace vx::cli
