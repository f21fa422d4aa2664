/*
 * Turns the server setting into a host and port, builds the dBAR URL from the disc ids, and
 * fetches it with the HTTP client, limited in size and time and stoppable through a cancel flag.
 * The outcome is one of three. A 404 means the disc is not in the database. A reply that parses
 * gives its pressings. Everything else fails with a message for the user: a bad server setting,
 * cancellation, a network error, or an empty or malformed body.
 */
#include "metadata/accuraterip_lookup.h"

#include "app/settings.h"
#include "metadata/http_reply.h"
#include "metadata/jnl_http.h"

namespace vx {

namespace {

constexpr uint32_t kReceiveSize = 8192;
constexpr int kHttpNotFound = 404;

// Allows only ASCII letters, digits, dots and hyphens, with no leading dot or hyphen, so the host
// cannot add a path or other URL parts to the URL built by ArLookupUrl.
bool hostCharsValid(const QString& host) {
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        (u >= '0' && u <= '9') || u == '.' || u == '-';
        if (!ok)
            return false;
    }
    return !host.startsWith(QLatin1Char('.')) && !host.startsWith(QLatin1Char('-'));
}

} // namespace

ArServerSettings ArServerSettings::FromSettings(const TSettings& settings) {
    ArServerSettings s;
    s.server = settings.Read(codes::AccurateRipServer);
    s.proxy = ProxySettings::FromSettings(settings);
    s.timeoutSeconds = settings.Read(codes::NetworkTimeout);
    return s;
}

bool ParseArServer(const QString& text, ArServerAddress& address, QString* error) {
    // The message quotes at most kMaxArServerChars characters of the input.
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The AccurateRip server \"%1\" is not usable: %2. Give it "
                                    "as host or host:port, e.g. %3.")
                         .arg(text.left(kMaxArServerChars), why, QLatin1String(kDefaultArServer));
        return false;
    };
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fail(QStringLiteral("it is empty"));
    if (t.size() > kMaxArServerChars)
        return fail(QStringLiteral("it is longer than %1 characters").arg(kMaxArServerChars));
    // Only the first colon splits host from port; in "host:80:1" the port text "80:1" then fails
    // the digit check.
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? t : t.left(colon);
    if (host.isEmpty() || !hostCharsValid(host))
        return fail(QStringLiteral("the host name may hold only letters, digits, dots and "
                                   "hyphens"));
    uint16_t port = kDefaultArPort;
    if (colon >= 0) {
        const QString digits = t.mid(colon + 1);
        // At most five digits means toUInt cannot go past 99999. The ASCII test rejects other
        // scripts' digits, which QChar::isDigit accepts.
        bool ok = digits.size() <= 5 && !digits.isEmpty();
        for (const QChar c : digits)
            ok = ok && c.isDigit() && c.unicode() < 128;
        const uint32_t n = ok ? digits.toUInt(&ok) : 0;
        // "host:" and "host:0" fail, while "host:08080" gives port 8080.
        if (!ok || n < 1 || n > 65535)
            return fail(QStringLiteral("the port must be a number from 1 to 65535"));
        port = uint16_t(n);
    }
    address.host = host;
    address.port = port;
    return true;
}

QString ArLookupUrl(const ArServerAddress& address, const ArDiscIds& ids) {
    return QStringLiteral("http://%1:%2").arg(address.host).arg(address.port) + ArUrlPath(ids);
}

ArLookupResult LookupAccurateRip(const ArDiscIds& ids, const ArServerSettings& settings,
                                 const std::atomic<bool>& cancel) {
    ArLookupResult result;
    ArServerAddress address;
    if (!ParseArServer(settings.server, address, &result.error))
        return result;
    JNL_HTTPGet request(kReceiveSize, settings.proxy.Text());
    const HttpReply reply =
        CollectReply(request, ArLookupUrl(address, ids).toStdString(), cancel, kMaxArReplyBytes,
                     ReplyBody::Binary, std::chrono::seconds(std::max(1, settings.timeoutSeconds)));
    // A 404 is checked before the cancel flag, so it counts as an answer even when cancel was set
    // meanwhile.
    if (reply.replyCode == kHttpNotFound) {
        result.status = ArLookupStatus::NotInDatabase;
        return result;
    }
    if (cancel.load()) {
        result.error = QStringLiteral("The AccurateRip lookup was cancelled.");
        return result;
    }
    if (!reply.error.empty() || reply.text.empty()) {
        const QString why = reply.error.empty() ? QStringLiteral("the reply was empty")
                                                : QString::fromStdString(reply.error);
        result.error = QStringLiteral("The AccurateRip lookup at %1 failed: %2. Check the "
                                      "server setting and the network, then try again.")
                           .arg(address.host, why);
        return result;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(reply.text.data());
    // The body is parsed against these ids, so a reply for another disc is refused.
    ArReply parsed = ParseArReply({data, reply.text.size()}, ids);
    if (!parsed.error.isEmpty()) {
        result.error = parsed.error;
        return result;
    }
    result.status = ArLookupStatus::Found;
    result.pressings = std::move(parsed.pressings);
    return result;
}

} // namespace vx
