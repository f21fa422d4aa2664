/*
 * Builds the cddb.cgi URLs of the CDDB query and read commands, and parses the query reply into
 * entries whose category and disc id go into the read URL. Both URLs end with the same hello
 * arguments. FreedbReplyCode reads the three-digit code that both the parser and its callers judge
 * replies by.
 */
#include "metadata/freedb_protocol.h"

#include <QRegularExpression>
#include <QUrl>

#include "metadata/freedb_identity.h"

namespace vx {

namespace {

constexpr size_t kMaxQueryEntries = 100;

// Percent-encoding keeps a '+', '&' or space in the address from splitting the hello fields or the
// query string.
QString encodeHelloPart(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Category and disc id go into the next request's URL: only plain tokens are taken.
bool isToken(const QString& text) {
    // Accepted only when nonempty, at most 64 characters, and made of ASCII letters, digits, '_'
    // and '-'.
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (QChar c : text)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') &&
            c != QLatin1Char('-'))
            return false;
    return true;
}

// Splits at the first two spaces, so "rock 1a2b3c4d Artist / Album" gives rock, 1a2b3c4d and
// "Artist / Album". A leading space or no space fails; without a second space the title is empty.
bool parseEntryLine(const QString& line, FreedbEntry& entry) {
    const qsizetype first = line.indexOf(QLatin1Char(' '));
    if (first <= 0)
        return false;
    const qsizetype second = line.indexOf(QLatin1Char(' '), first + 1);
    entry.category = line.left(first);
    entry.discId = second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
    entry.title = second < 0 ? QString() : line.mid(second + 1);
    return isToken(entry.category) && isToken(entry.discId);
}

} // namespace

QString FreedbScriptUrl(const QString& server, const char* script) {
    QString host = server.trimmed();
    if (!host.contains(QLatin1Char(':')))
        host += QLatin1Char(':') + QLatin1String(freedb::kDefaultServerPort);
    return host + QLatin1String(script);
}

void HelloParts(const QString& email, QString& user, QString& host) {
    const QString address = email.trimmed().isEmpty()
                                ? QString::fromLatin1(freedb::kBuiltInHelloAddress)
                                : email.trimmed();
    // The last '@' splits the address, so "a@b@c" gives user "a@b" and host "c".
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0) {
        user = address;
        host = QStringLiteral("unknown");
        return;
    }
    user = address.left(at);
    host = address.mid(at + 1);
}

QString HelloArguments(const QString& email) {
    QString user, host;
    HelloParts(email, user, host);
    // The first arg call fills %1 to %4, and the second fills the remaining %5 with the protocol
    // level.
    return QStringLiteral("&hello=%1+%2+%3+%4&proto=%5")
        .arg(encodeHelloPart(user), encodeHelloPart(host), QLatin1String(freedb::kClientName),
             QLatin1String(freedb::kClientVersion))
        .arg(freedb::kProtocolLevel);
}

QString BuildQueryUrl(const QString& baseUrl, const FreedbDisc& disc, const QString& email) {
    QString url = baseUrl + QStringLiteral("?cmd=cddb+query+%1+%2+")
                                .arg(disc.discId, 8, 16, QLatin1Char('0'))
                                .arg(disc.trackStarts.size());
    for (uint32_t start : disc.trackStarts)
        url += QString::number(start + 150) + QLatin1Char('+');
    url += QString::number(disc.leadOut / 75 + 2);
    return url + HelloArguments(email);
}

QString BuildReadUrl(const QString& baseUrl, const FreedbEntry& entry, const QString& email) {
    return baseUrl + QStringLiteral("?cmd=cddb+read+%1+%2").arg(entry.category, entry.discId) +
           HelloArguments(email);
}

int FreedbReplyCode(const QString& reply) {
    if (reply.size() < 3)
        return -1;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar c = reply[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        code = code * 10 + (c.unicode() - '0');
    }
    return code;
}

std::vector<FreedbEntry> ParseQueryReply(const QString& reply) {
    std::vector<FreedbEntry> entries;
    const int code = FreedbReplyCode(reply);
    // Splitting always yields at least one line, so lines[0] exists even for an empty reply.
    const QStringList lines = reply.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (code == 200) {
        FreedbEntry entry;
        // mid(4) skips the code and its space, as in "200 rock 1a2b3c4d Title".
        if (lines[0].size() > 4 && parseEntryLine(lines[0].mid(4), entry))
            entries.push_back(entry);
        return entries;
    }
    if (code != 210 && code != 211)
        return entries;
    for (qsizetype i = 1; i < lines.size() && entries.size() < kMaxQueryEntries; ++i) {
        const QString& line = lines[i];
        // A line starting with '.' ends the list; lines that fail parsing are skipped without
        // ending it.
        if (line.startsWith(QLatin1Char('.')))
            break;
        FreedbEntry entry;
        if (parseEntryLine(line, entry))
            entries.push_back(entry);
    }
    return entries;
}

QString ProxyText(bool useProxy, const QString& server, const QString& user,
                  const QString& password) {
    if (!useProxy || server.isEmpty())
        return {};
    // A password without a user is left out; with both, user "u", password "p" and server
    // "proxy:8080" give "u:p@proxy:8080".
    if (user.isEmpty())
        return server;
    if (password.isEmpty())
        return QStringLiteral("%1@%2").arg(user, server);
    return QStringLiteral("%1:%2@%3").arg(user, password, server);
}

} // namespace vx
