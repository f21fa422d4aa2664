/*
 * Turns the command line and the saved settings into freedb server settings and disc-load options,
 * then runs the disc load for a command. Both Read methods start from the settings and let only
 * the options that were given override them. LoadDiscForCommand runs LoadDisc with hooks that read
 * CD-Text from the drive and only record a freedb request. It then runs that query itself, waiting
 * for it under a CancelAfter limit, and applies and saves the first match. DiscSourceName,
 * PrintDisc and DiscJson present the result.
 */
#include "cli/cli_freedb.h"

#include <QJsonArray>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/settings.h"
#include "cd/cdr.h"
#include "cd/toc_block.h"
#include "cli/cli_command.h"
#include "metadata/disc_metadata.h"

namespace vx::cli {

void FreedbOptions::AddTo(QCommandLineParser& parser) const {
    parser.addOption(server);
    parser.addOption(proxy);
    parser.addOption(timeout);
}

bool FreedbOptions::Read(const QCommandLineParser& parser, const TSettings& settings,
                         FreedbServerSettings& out, int& timeoutSeconds) const {
    out = FreedbServerSettings::FromSettings(settings);
    if (parser.isSet(server)) {
        out.server = parser.value(server).trimmed();
        if (out.server.isEmpty() || out.server.contains(QLatin1Char('/'))) {
            PrintError(QStringLiteral("--server must be HOST or HOST:PORT"));
            return false;
        }
    }
    if (parser.isSet(proxy)) {
        const QString text = parser.value(proxy).trimmed();
        if (text == QLatin1String("none")) {
            out.proxy.use = false;
        } else {
            // The text is split at the last '@'. "u@proxy:8080" gives user "u" and server
            // "proxy:8080", while "a@b@h:1" gives user "a@b". A ':' in the user would carry a
            // password, so it is refused.
            const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
            out.proxy.use = true;
            out.proxy.user = at < 0 ? QString() : text.left(at);
            out.proxy.server = at < 0 ? text : text.mid(at + 1);
            if (out.proxy.server.isEmpty() || out.proxy.user.contains(QLatin1Char(':'))) {
                PrintError(QStringLiteral("--proxy must be [USER@]HOST:PORT; give the password "
                                          "in $%1")
                               .arg(QLatin1String(kProxyPasswordEnv)));
                return false;
            }
        }
    }
    // Whenever the variable is set, it replaces the saved password, with or without --proxy.
    if (const char* password = std::getenv(kProxyPasswordEnv))
        out.proxy.password = QString::fromLocal8Bit(password);
    bool ok = false;
    // The option has a default of "60", so without --timeout this reads 60.
    timeoutSeconds = parser.value(timeout).toInt(&ok);
    if (!ok || timeoutSeconds < 1 || timeoutSeconds > 3600) {
        PrintError(QStringLiteral("--timeout must be a number of seconds from 1 to 3600"));
        return false;
    }
    return true;
}

// done_ is declared before timer_, so it is initialised before the thread starts reading it. The
// thread checks every 20 ms, so the destructor waits about that long at most after setting done_.
// cancel_ is set only when the time runs out first.
CancelAfter::CancelAfter(std::atomic<bool>& cancel, int seconds)
    : cancel_(cancel), timer_([this, seconds] {
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
          while (!done_.load() && std::chrono::steady_clock::now() < end)
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (!done_.load())
              cancel_ = true;
      }) {}

CancelAfter::~CancelAfter() {
    done_ = true;
    timer_.join();
}

void DiscLoadCommandOptions::AddTo(QCommandLineParser& parser) const {
    for (const QCommandLineOption* o : {&cdText, &noCdText, &freedb, &noFreedb})
        parser.addOption(*o);
}

bool DiscLoadCommandOptions::Read(const QCommandLineParser& parser, const TSettings& settings,
                                  DiscLoadOptions& out) const {
    out.autoCdText = settings.Read(codes::AutoCdText);
    out.autoFreedb = settings.Read(codes::AutoFreedb);
    // Example: with the AutoFreedb setting on and --no-freedb given, autoFreedb ends up false.
    // Giving both switches of one pair is refused.
    for (auto [on, off, target] : {std::tuple{&cdText, &noCdText, &out.autoCdText},
                                   std::tuple{&freedb, &noFreedb, &out.autoFreedb}}) {
        if (parser.isSet(*on) && parser.isSet(*off)) {
            PrintError(QStringLiteral("--%1 and --%2 exclude each other")
                           .arg(on->names().first(), off->names().first()));
            return false;
        }
        if (parser.isSet(*on))
            *target = true;
        if (parser.isSet(*off))
            *target = false;
    }
    return true;
}

void LoadDiscForCommand(CDR& drive, const CDDA_TOC& toc, const DiscLoadOptions& options,
                        const FreedbServerSettings& server, int timeoutSeconds, LoadedDisc& out) {
    DiscLoadHooks hooks;
    SetLocalDatabaseHooks(hooks);
    hooks.readCdText = [&drive](CDDA_CDTEXT& text) { return drive.ReadCDText(text) == CDDA_OK; };
    bool queried = false;
    // The hook starts nothing. The flag tells this function to run the query itself after LoadDisc
    // returns.
    hooks.startFreedbQuery = [&](const CDDA_TOC&) { queried = true; };
    out.source = LoadDisc(toc, options, hooks, out.list);
    drive.ReadDiscCodes(out.list.disc.codes); // most discs have none
    if (!queried)
        return;

    std::fprintf(stderr, "%s\n", kRetrievingStatus);
    std::atomic<bool> cancel{false};
    FreedbQueryResult result;
    {
        CancelAfter limit(cancel, timeoutSeconds);
        result = RunFreedbQuery(FreedbDiscOf(toc), server, cancel);
    }
    if (result.matches.empty()) {
        PrintError(QStringLiteral("%1%2").arg(
            QLatin1String(kNoFreedbData),
            result.error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(result.error)));
        return;
    }
    // The match name is kept and the data saved only when ApplyFreedbMatch accepts the match. A
    // failed save prints its error, and the loaded list stays as it is.
    if (ApplyFreedbMatch(result.matches.front(), toc, out.list, out.revision)) {
        out.freedbMatch = result.matches.front().ListText();
        QString error;
        if (!SaveDiscData(toc, out.list, out.revision, &error))
            PrintError(error);
    }
}

QString DiscSourceName(const LoadedDisc& disc) {
    // A freedb match wins over source, because LoadDisc set source before the freedb step ran.
    if (!disc.freedbMatch.isEmpty())
        return QStringLiteral("freedb");
    switch (disc.source) {
    case DiscDataSource::LocalDatabase:
        return QStringLiteral("local database");
    case DiscDataSource::CdText:
        return QStringLiteral("CD-Text");
    case DiscDataSource::None:
        break;
    }
    return QStringLiteral("none");
}

void PrintDisc(const TrackListModel& list) {
    PrintLine(QStringLiteral("Artist: %1").arg(list.disc.artist));
    PrintLine(QStringLiteral("Album: %1").arg(list.disc.album));
    PrintLine(QStringLiteral("Year: %1").arg(list.disc.year));
    PrintLine(QStringLiteral("Genre: %1").arg(list.disc.genre));
    for (const TrackRow& row : list.rows)
        PrintLine(QStringLiteral("%1. %2 / %3").arg(row.number, row.artist, row.caption));
}

QJsonObject DiscJson(const TrackListModel& list) {
    QJsonArray tracks;
    for (const TrackRow& row : list.rows) {
        // QString::toInt gives 0 for text that is not a number. The per-track extended text is
        // added only for an index inside the array and only when that text is not empty.
        QJsonObject t{{"number", row.number.toInt()},
                      {"trackIndex", int(row.trackIndex)},
                      {"artist", row.artist},
                      {"title", row.caption}};
        if (row.trackIndex < CDDA_MAX_TRACKS &&
            !list.disc.extendedTrackText[row.trackIndex].isEmpty())
            t["extended"] = list.disc.extendedTrackText[row.trackIndex];
        tracks.append(t);
    }
    return QJsonObject{{"artist", list.disc.artist},
                       {"album", list.disc.album},
                       {"year", list.disc.year},
                       {"genre", list.disc.genre},
                       {"extended", list.disc.extendedText},
                       {"tracks", tracks}};
}

} // namespace vx::cli
