#pragma once
// Fetching a disc's checksums from an AccurateRip server over our HTTP client.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "metadata/accuraterip_db.h"
#include "metadata/accuraterip_ids.h"
#include "metadata/proxy_settings.h"

namespace vx {

class TSettings;

inline constexpr char kDefaultArServer[] = "www.accuraterip.com";
inline constexpr uint16_t kDefaultArPort = 80;
// Longer than any DNS name with a port.
inline constexpr int kMaxArServerChars = 260;

struct ArServerSettings {
    QString server = QString::fromLatin1(kDefaultArServer); // host[:port]
    ProxySettings proxy;
    int timeoutSeconds = 30; // d06: a lookup that makes no progress this long fails

    // The server of its own setting, the proxy of freedb's.
    static ArServerSettings FromSettings(const TSettings& settings);
};

struct ArServerAddress {
    QString host;
    uint16_t port = kDefaultArPort;
};

// Reads "host[:port]" (a name or an IPv4 address, port 1-65535). False with a message
// that says what is wrong.
bool ParseArServer(const QString& text, ArServerAddress& address, QString* error);

// "http://host:port/accuraterip/…/dBAR-….bin".
QString ArLookupUrl(const ArServerAddress& address, const ArDiscIds& ids);

enum class ArLookupStatus { Found, NotInDatabase, Failed };

struct ArLookupResult {
    ArLookupStatus status = ArLookupStatus::Failed;
    std::vector<ArPressing> pressings; // when Found
    QString error;                     // when Failed
};

// One request; the server's 404 means the disc is not in the database. A set cancel flag
// ends the request at once (Failed, "cancelled").
ArLookupResult LookupAccurateRip(const ArDiscIds& ids, const ArServerSettings& settings,
                                 const std::atomic<bool>& cancel);

} // namespace vx
