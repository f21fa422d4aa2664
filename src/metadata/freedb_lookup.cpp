/*
 * Runs one freedb lookup on the worker thread: a query for the disc, then a read of every entry
 * the reply lists, all through one HTTP request object. Each read that returns a record becomes a
 * FreedbMatch, which is handed to the observer as it arrives. QueryStarted and QueryFinished
 * bracket the run, cancelled or not.
 */
#include "metadata/freedb_lookup.h"

#include "app/settings.h"
#include "metadata/freedb_identity.h"
#include "metadata/http_reply.h"

namespace vx {

namespace {
constexpr uint32_t kReceiveSize = 8192;
}

FreedbServerSettings FreedbServerSettings::FromSettings(const TSettings& settings) {
    FreedbServerSettings s;
    s.server = settings.Read(codes::FreedbServer);
    s.proxy = ProxySettings::FromSettings(settings);
    s.email = settings.Read(codes::Email);
    return s;
}

// The tick wraps over eight spinner characters, so tick 9 shows the same character as tick 1.
QString FreedbProgressText(unsigned tick) {
    static const char kSpinner[] = "-\\|/-\\|/";
    const QChar c = QLatin1Char(kSpinner[tick % 8]);
    return QStringLiteral("%1 Retrieving freedb data %1").arg(c);
}

QString FreedbMatch::ListText() const {
    return entry.title + QStringLiteral(" [") + entry.category + QLatin1Char(']');
}

FreedbQueryResult RunFreedbQuery(const FreedbDisc& disc, const FreedbServerSettings& settings,
                                 const std::atomic<bool>& cancel, FreedbQueryObserver* observer) {
    FreedbQueryResult result;
    if (observer)
        observer->QueryStarted();

    JNL_HTTPGet request(kReceiveSize, settings.proxy.Text());
    const QString base = FreedbScriptUrl(settings.server, freedb::kQueryScript);
    const HttpReply query =
        CollectReply(request, BuildQueryUrl(base, disc, settings.email).toStdString(), cancel);
    const QString queryText = QString::fromUtf8(query.text);
    result.queryCode = FreedbReplyCode(queryText);
    // An empty reply reports the transport error; a reply whose code is not 200, 210 or 211
    // reports its first line.
    if (queryText.isEmpty())
        result.error = QString::fromStdString(query.error);
    else if (result.queryCode != 200 && result.queryCode != 210 && result.queryCode != 211)
        result.error = queryText.section(QLatin1Char('\n'), 0, 0).trimmed();

    // Without a usable query reply, ParseQueryReply gives no entries, so no read is sent.
    for (const FreedbEntry& entry : ParseQueryReply(queryText)) {
        const HttpReply read =
            CollectReply(request, BuildReadUrl(base, entry, settings.email).toStdString(), cancel);
        // A read that fails leaves that match out. Only a record counts: an error answer
        // applied as a match would empty every field.
        if (read.text.empty() || FreedbReplyCode(QString::fromUtf8(read.text)) != 210)
            continue;
        FreedbMatch match{entry, QString::fromUtf8(read.text), disc};
        result.matches.push_back(match);
        if (observer)
            observer->MatchRead(result.matches.back(), result.matches.size() == 1);
    }
    if (observer)
        observer->QueryFinished(!result.matches.empty());
    return result;
}

} // namespace vx
