/*
 * Reads the four proxy options from the stored settings into a ProxySettings and formats them,
 * through ProxyText, as the single string the HTTP client takes.
 */
#include "metadata/proxy_settings.h"

#include "app/settings.h"
#include "metadata/freedb_protocol.h"

namespace vx {

ProxySettings ProxySettings::FromSettings(const TSettings& settings) {
    ProxySettings p;
    p.use = settings.Read(codes::UseProxy);
    p.server = settings.Read(codes::ProxyServer);
    p.user = settings.Read(codes::ProxyUser);
    p.password = settings.Read(codes::ProxyPassword);
    return p;
}

std::string ProxySettings::Text() const {
    return ProxyText(use, server, user, password).toStdString();
}

} // namespace vx
