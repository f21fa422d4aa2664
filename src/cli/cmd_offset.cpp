// vexcord-cli offset: finds a drive's read offset with a disc that AccurateRip knows.

#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <cstdio>
#include <unistd.h>

#include "app/settings.h"
#include "cli/cd_drive_access.h"
#include "cli/cli_command.h"
#include "cli/json_output.h"
#include "metadata/accuraterip_lookup.h"
#include "metadata/accuraterip_offset.h"

namespace vx::cli {
namespace {

// Implements the offset command. It reads the disc's table of contents, computes its AccurateRip
// ids and asks the AccurateRip server about the disc. If the disc is known, it reads a fixed
// window from up to kTracksToRead audio tracks that are long enough and passes the windows to
// FindArReadOffsets. The first candidate is reported as the read offset. That offset is stored for
// the drive under setting d08 when --store is given or the user answers yes at a terminal.
constexpr size_t kTracksToRead = 3;

// Asks only when both stdin and stdout are terminals, so a piped run never waits for input and
// stores nothing without --store. Only an answer starting with y or Y counts as yes; end of input
// counts as no.
bool askToStore(const QString& drive, int32_t offset) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return false;
    std::printf("Store %+d as the read offset of %s? [y/N] ", offset, qPrintable(drive));
    std::fflush(stdout);
    char answer[16] = {};
    return std::fgets(answer, sizeof answer, stdin) && (answer[0] == 'y' || answer[0] == 'Y');
}

int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds the drive's read offset: reads the first tracks of a disc that is in the "
        "AccurateRip database and looks for the shift at which they match it."));
    const QCommandLineOption device = DeviceOption();
    const QCommandLineOption server(QStringLiteral("accuraterip-server"),
                                    QStringLiteral("AccurateRip server (default: setting d01)."),
                                    QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption store(QStringLiteral("store"),
                                   QStringLiteral("Store the offset found for the drive (d08) "
                                                  "without asking."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOptions({device, server, store, json});
    if (!ParseOptionsOnly(parser, args))
        return kExitUsage;
    auto settings = TSettings::OpenForProgramStart();
    ArServerSettings serverSettings = ArServerSettings::FromSettings(*settings);
    // --accuraterip-server replaces the stored server before parsing, so a bad override is
    // reported the same way as a bad setting.
    if (parser.isSet(server))
        serverSettings.server = parser.value(server);
    ArServerAddress address;
    QString why;
    if (!ParseArServer(serverSettings.server, address, &why)) {
        PrintError(QStringLiteral("the AccurateRip server: %1").arg(why));
        return kExitUsage;
    }

    OpenedDrive opened;
    CDDA_TOC toc;
    if (!ReadDiscToc(parser.value(device), opened, toc))
        return kExitFailed;
    CDR& drive = *opened.drive;
    // No ids means the disc has no audio tracks, so there is nothing to compare.
    const std::optional<ArDiscIds> ids = ComputeArDiscIds(toc);
    if (!ids) {
        PrintError(QStringLiteral("the disc has no audio tracks"));
        return kExitFailed;
    }
    // Nothing in this command sets cancel; it only satisfies the lookup's signature.
    std::atomic<bool> cancel{false};
    const ArLookupResult found = LookupAccurateRip(*ids, serverSettings, cancel);
    if (found.status == ArLookupStatus::Failed) {
        PrintError(found.error);
        return kExitFailed;
    }
    if (found.status == ArLookupStatus::NotInDatabase) {
        PrintError(QStringLiteral("this disc is not in the AccurateRip database: try another "
                                  "disc, one that many people own"));
        return kExitFailed;
    }

    std::vector<ArOffsetWindow> windows;
    // Walks the audio tracks in order, skips those shorter than kArOffsetMinTrackSectors and stops
    // after kTracksToRead windows. w.audioIndex keeps the position among audio tracks, not the
    // track number.
    for (size_t i = 0; i < ids->audioTrackNumbers.size() && windows.size() < kTracksToRead; ++i) {
        const CDDA_TOC_ENTRY& e = toc.entries[ids->audioTrackNumbers[i]];
        if (e.lengthSectors < kArOffsetMinTrackSectors)
            continue;
        ArOffsetWindow w;
        w.audioIndex = i;
        // Each window holds kArOffsetSectors raw sectors, starting kArOffsetFirstSector sectors
        // into the track.
        w.bytes.resize(size_t(kArOffsetSectors) * CDDA_SECTOR_BYTES);
        // A single failed read ends the command rather than searching with fewer tracks.
        if (drive.ReadAudio(e.startLba + kArOffsetFirstSector, kArOffsetSectors, w.bytes.data()) !=
            CDDA_OK) {
            PrintError(QStringLiteral("cannot read track %1").arg(ids->audioTrackNumbers[i]));
            return kExitFailed;
        }
        windows.push_back(std::move(w));
    }
    if (windows.empty()) {
        PrintError(QStringLiteral("no track of this disc is long enough (%1 sectors)")
                       .arg(kArOffsetMinTrackSectors));
        return kExitFailed;
    }
    const std::vector<ArOffsetCandidate> candidates =
        FindArReadOffsets(*ids, windows, found.pressings);
    const QString driveName = drive.Name();
    // JSON lists every candidate and is printed even when the list is empty, before the error
    // below.
    if (parser.isSet(json)) {
        QJsonArray list;
        for (const ArOffsetCandidate& c : candidates)
            list.append(QJsonObject{{"offset", c.offset},
                                    {"tracks", int(c.tracks)},
                                    {"confidence", int(c.confidence)}});
        PrintJson(QJsonObject{
            {"drive", driveName}, {"tracksRead", int(windows.size())}, {"candidates", list}});
    }
    if (candidates.empty()) {
        PrintError(QStringLiteral("no read offset within ±%1 samples matches the database for "
                                  "this disc")
                       .arg(kMaxReadOffset));
        return kExitFailed;
    }
    // The front candidate is taken as the result, and it is the only one stored.
    const ArOffsetCandidate& best = candidates.front();
    if (!parser.isSet(json))
        PrintLine(QStringLiteral("Read offset of %1: %2 samples (%3 of %4 tracks agree, "
                                 "confidence %5)")
                      .arg(driveName)
                      .arg(QString::asprintf("%+d", best.offset))
                      .arg(best.tracks)
                      .arg(windows.size())
                      .arg(best.confidence));
    // --store skips the question entirely; Sync writes the setting out before the command returns.
    if (parser.isSet(store) || askToStore(driveName, best.offset)) {
        settings->Write(driveName, codes::ReadOffset, best.offset);
        settings->Sync();
        if (!parser.isSet(json))
            PrintLine(QStringLiteral("Stored for %1 (setting d08).").arg(driveName));
    } else if (!parser.isSet(json)) {
        PrintLine(QStringLiteral("Not stored; --store keeps it for the drive."));
    }
    return kExitOk;
}

RegisterCommand reg({"offset", "find a drive's read offset with a disc AccurateRip knows", run});

} // namespace
} // namespace vx::cli
