#pragma once
// The rip log: what was read and how, and what came of each track, as plain text beside
// the files and as JSON for programs.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx {

struct RipLogTrack {
    uint32_t number = 0; // on the disc
    QString file;        // output path; empty when none was kept
    double peakPercent = 0;
    std::optional<uint32_t> testCrc, copyCrc; // test and copy's two reads
    QString accurateRip;                      // the verdict text, empty when not checked
    uint32_t skips = 0, syncFailures = 0;
    QStringList suspicious; // ranges of damaged sectors within the track
    QString isrc;           // from the disc
    QString status;         // the track's closing status ("Done", "Failed (...)")
    bool ok = false;
};

struct RipLog {
    QString program; // "Vexcord 6.2.0.1"
    QString drive;
    QString readMode;
    int readOffset = 0;  // samples
    QStringList options; // one "name: value" each
    std::vector<RipLogTrack> tracks;
};

// "N of M tracks ripped" and whether all are accurate, as the log's last lines say.
QString RipLogSummary(const RipLog& log);
QString RipLogText(const RipLog& log);
QJsonObject RipLogJson(const RipLog& log);

} // namespace vx
