/*
 * Renders a RipLog as a text report and as a JSON object. Both walk the same track records in
 * order and end with RipLogSummary's line, so the text file and the JSON "summary" key share that
 * wording. Optional facts (ISRC, CRCs, AccurateRip verdict, suspicious ranges) are left out of
 * both forms when absent, except that the text prints both CRC lines once either exists.
 */
#include "rip/rip_log.h"

#include <QJsonArray>

namespace vx {

namespace {

QString Crc(const std::optional<uint32_t>& crc) {
    // Eight uppercase hex digits, zero-padded, so 255 becomes 000000FF; an absent CRC is "-".
    return crc ? QStringLiteral("%1").arg(*crc, 8, 16, QLatin1Char('0')).toUpper()
               : QStringLiteral("-");
}

} // namespace

QString RipLogSummary(const RipLog& log) {
    int ok = 0, accurate = 0, checked = 0;
    for (const RipLogTrack& t : log.tracks) {
        ok += t.ok;
        // Accuracy is counted only over tracks that have a verdict, and only a verdict starting
        // with "Accurately ripped" counts. For example, 9 ok of 10 with 7 of 8 accurate reads "9
        // of 10 tracks ripped, 7 of 8 accurate".
        if (!t.accurateRip.isEmpty()) {
            ++checked;
            accurate += t.accurateRip.startsWith(QLatin1String("Accurately ripped"));
        }
    }
    QString text = QStringLiteral("%1 of %2 tracks ripped").arg(ok).arg(log.tracks.size());
    // Without any checked track the accuracy part is left off.
    if (checked > 0)
        text += QStringLiteral(", %1 of %2 accurate").arg(accurate).arg(checked);
    return text;
}

QString RipLogText(const RipLog& log) {
    QString out;
    const auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
    line(log.program);
    line(QString());
    line(QStringLiteral("Drive: %1").arg(log.drive));
    line(QStringLiteral("Read mode: %1").arg(log.readMode));
    line(QStringLiteral("Read offset: %1 samples").arg(log.readOffset));
    for (const QString& option : log.options)
        line(option);
    for (const RipLogTrack& t : log.tracks) {
        line(QString());
        // Two-digit, zero-padded track number: 7 prints as "Track 07".
        line(QStringLiteral("Track %1").arg(t.number, 2, 10, QLatin1Char('0')));
        line(QStringLiteral("  File: %1").arg(t.file.isEmpty() ? QStringLiteral("-") : t.file));
        if (!t.isrc.isEmpty())
            line(QStringLiteral("  ISRC: %1").arg(t.isrc));
        line(QStringLiteral("  Peak level: %1 %").arg(t.peakPercent, 0, 'f', 1));
        // Once either CRC is known both lines appear, the missing one as "-", so the test and copy
        // values can be compared line by line.
        if (t.testCrc || t.copyCrc) {
            line(QStringLiteral("  Test CRC: %1").arg(Crc(t.testCrc)));
            line(QStringLiteral("  Copy CRC: %1").arg(Crc(t.copyCrc)));
        }
        if (!t.accurateRip.isEmpty())
            line(QStringLiteral("  AccurateRip: %1").arg(t.accurateRip));
        line(QStringLiteral("  Skipped sectors: %1, re-synchronised: %2")
                 .arg(t.skips)
                 .arg(t.syncFailures));
        for (const QString& range : t.suspicious)
            line(QStringLiteral("  Suspicious position %1").arg(range));
        line(QStringLiteral("  Status: %1").arg(t.status));
    }
    line(QString());
    line(RipLogSummary(log));
    return out;
}

QJsonObject RipLogJson(const RipLog& log) {
    QJsonArray tracks;
    for (const RipLogTrack& t : log.tracks) {
        // Unlike the text form, each optional key below is added only when its own value is
        // present.
        QJsonObject o{{"track", int(t.number)},
                      {"file", t.file},
                      {"peak", t.peakPercent},
                      {"skips", int(t.skips)},
                      {"syncFailures", int(t.syncFailures)},
                      {"status", t.status},
                      {"ok", t.ok}};
        if (t.testCrc)
            o.insert("testCrc", Crc(t.testCrc));
        if (t.copyCrc)
            o.insert("copyCrc", Crc(t.copyCrc));
        if (!t.accurateRip.isEmpty())
            o.insert("accurateRip", t.accurateRip);
        if (!t.suspicious.isEmpty())
            o.insert("suspicious", QJsonArray::fromStringList(t.suspicious));
        if (!t.isrc.isEmpty())
            o.insert("isrc", t.isrc);
        tracks.append(o);
    }
    return QJsonObject{{"event", "log"},
                       {"program", log.program},
                       {"drive", log.drive},
                       {"readMode", log.readMode},
                       {"readOffset", log.readOffset},
                       {"options", QJsonArray::fromStringList(log.options)},
                       {"tracks", tracks},
                       {"summary", RipLogSummary(log)}};
}

} // namespace vx
