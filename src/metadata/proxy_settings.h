#pragma once
// The HTTP proxy the freedb and AccurateRip clients go through, from the stored options.

#include <QString>
#include <string>

namespace vx {

class TSettings;

struct ProxySettings {
    bool use = false;
    QString server; // host:port
    QString user;
    QString password;

    static ProxySettings FromSettings(const TSettings& settings);
    // As the HTTP client takes it: "[user[:password]@]host:port", empty for none.
    std::string Text() const;
};

} // namespace vx
