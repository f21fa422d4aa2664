#pragma once
// What the metadata commands share: the freedb server and proxy options, a time limit
// that cancels a request, reading the disc in a drive, and the disc-load sequence with the
// local database, CD-Text and freedb steps as a command runs them.

#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>
#include <atomic>
#include <optional>
#include <thread>

#include "cd/cdda_layout.h"
#include "cd/disc_load.h"
#include "cd/track_list.h"
#include "cli/cd_drive_access.h"
#include "metadata/freedb_lookup.h"

namespace vx {
class TSettings;
}

namespace vx::cli {

// The proxy password never goes on the command line (others can read it there): it comes
// from this environment variable, else from the session's setting.
inline constexpr char kProxyPasswordEnv[] = "VEXCORD_PROXY_PASSWORD";

struct FreedbOptions {
    QCommandLineOption server{QStringLiteral("server"),
                              QStringLiteral("CDDB server as HOST[:PORT] (default: setting ba1)."),
                              QStringLiteral("HOST")};
    QCommandLineOption proxy{QStringLiteral("proxy"),
                             QStringLiteral("HTTP proxy as [USER@]HOST:PORT, or 'none' (default: "
                                            "settings ba2-ba4). The password comes from $") +
                                 QLatin1String(kProxyPasswordEnv) + QLatin1Char('.'),
                             QStringLiteral("PROXY")};
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("Give up on the server after this many seconds "
                                              "(default 60)."),
                               QStringLiteral("SECONDS"), QStringLiteral("60")};

    void AddTo(QCommandLineParser& parser) const;
    // The settings with the command line's overrides; false with the message printed on
    // bad values.
    bool Read(const QCommandLineParser& parser, const TSettings& settings,
              FreedbServerSettings& out, int& timeoutSeconds) const;
};

// Sets a cancel flag when the time is up, or when it is destroyed first does nothing more.
class CancelAfter {
public:
    CancelAfter(std::atomic<bool>& cancel, int seconds);
    ~CancelAfter();

private:
    std::atomic<bool>& cancel_;
    std::atomic<bool> done_{false};
    std::thread timer_;
};

// "--cdtext"/"--no-cdtext" and "--freedb"/"--no-freedb": the disc load's CD-Text and
// freedb steps for this run, otherwise settings b33 and ba0.
struct DiscLoadCommandOptions {
    QCommandLineOption cdText{QStringLiteral("cdtext"),
                              QStringLiteral("Read CD-Text when the local database does not know "
                                             "the disc (default: setting b33).")};
    QCommandLineOption noCdText{QStringLiteral("no-cdtext"),
                                QStringLiteral("Do not read CD-Text.")};
    QCommandLineOption freedb{QStringLiteral("freedb"),
                              QStringLiteral("Ask freedb when nothing else knows the disc "
                                             "(default: setting ba0).")};
    QCommandLineOption noFreedb{QStringLiteral("no-freedb"), QStringLiteral("Do not ask freedb.")};
    void AddTo(QCommandLineParser& parser) const;
    bool Read(const QCommandLineParser& parser, const TSettings& settings,
              DiscLoadOptions& out) const;
};

struct LoadedDisc {
    TrackListModel list;
    DiscDataSource source = DiscDataSource::None;
    QString freedbMatch; // "title [category]" of the match applied, when freedb knew it
    uint32_t revision = 0;
};

// Fills the list from the TOC and runs the disc-load sequence: the local database, then
// CD-Text, then (synchronously) freedb, whose first match is applied and saved.
void LoadDiscForCommand(CDR& drive, const CDDA_TOC& toc, const DiscLoadOptions& options,
                        const FreedbServerSettings& server, int timeoutSeconds, LoadedDisc& out);

// "local database", "CD-Text", "freedb" or "none".
QString DiscSourceName(const LoadedDisc& disc);

// The disc fields and the rows, as lines and as JSON.
void PrintDisc(const TrackListModel& list);
QJsonObject DiscJson(const TrackListModel& list);

} // namespace vx::cli
