#pragma once
// The CDDB commands over HTTP: the URLs of query and read, and the query reply.

#include <QString>
#include <cstdint>
#include <vector>

namespace vx {

// One match of a query.
struct FreedbEntry {
    QString category;
    QString discId;
    QString title; // "artist / album" as the server sends it
    friend bool operator==(const FreedbEntry&, const FreedbEntry&) = default;
};

// What a query needs of a disc.
struct FreedbDisc {
    uint32_t discId = 0;
    std::vector<uint32_t> trackStarts; // start sector (LBA) of each track
    uint32_t leadOut = 0;              // lead-out sector
};

// "host[:port]/~cddb/cddb.cgi", with port 80 when the server text names none.
QString FreedbScriptUrl(const QString& server, const char* script);

// The hello user and host: from the user's e-mail address when set, else the built-in one.
// The text before the last "@" is the user; without "@" the host is "unknown".
void HelloParts(const QString& email, QString& user, QString& host);

// "&hello=user+host+client+version&proto=6"; user and host are percent-encoded.
QString HelloArguments(const QString& email);

QString BuildQueryUrl(const QString& baseUrl, const FreedbDisc& disc, const QString& email);
QString BuildReadUrl(const QString& baseUrl, const FreedbEntry& entry, const QString& email);

// The first three characters as a number; -1 when they are not three digits.
int FreedbReplyCode(const QString& reply);

// The matches of a query reply: one for 200, one per line up to "." for 210 and 211,
// none for anything else. Lines that lack a category or disc id are skipped.
std::vector<FreedbEntry> ParseQueryReply(const QString& reply);

// The proxy as "[user[:password]@]host:port", or empty when none is to be used.
QString ProxyText(bool useProxy, const QString& server, const QString& user,
                  const QString& password);

} // namespace vx
