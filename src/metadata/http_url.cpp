/*
 * Splits a URL into host, port, path and credentials by plain string search, and encodes bytes as
 * Base64.
 */
#include "metadata/http_url.h"

#include <cstdint>

namespace vx {

ParsedUrl ParseUrl(const std::string& url) {
    ParsedUrl out;
    std::string rest = url;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos)
        rest.erase(0, scheme + 3);

    std::string hostPart = rest;
    if (const auto slash = rest.find('/'); slash != std::string::npos) {
        hostPart = rest.substr(0, slash);
        out.path = rest.substr(slash);
    }
    // Host names never hold "@", passwords may: the last one ends the credentials.
    if (const auto at = hostPart.rfind('@'); at != std::string::npos) {
        out.credentials = hostPart.substr(0, at);
        hostPart.erase(0, at + 1);
    }
    if (const auto colon = hostPart.find(':'); colon != std::string::npos) {
        long port = 0;
        // A colon with nothing after it leaves the port at 0; the bound is checked after each
        // digit, so a long run of digits cannot overflow.
        for (size_t i = colon + 1; i < hostPart.size(); ++i) {
            const char c = hostPart[i];
            if (c < '0' || c > '9') {
                port = 0;
                break;
            }
            port = port * 10 + (c - '0');
            if (port > 65535) {
                port = 0;
                break;
            }
        }
        out.port = static_cast<int>(port);
        hostPart.erase(colon);
    }
    out.host = hostPart;
    return out;
}

std::string Base64Encode(const std::string& text) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four output characters for every started group of three bytes.
    out.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= text.size(); i += 3) {
        const uint32_t v = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8) |
                           static_cast<unsigned char>(text[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes left make a final group padded with "=": e.g. "Ma" (0x4D 0x61) gives
    // "TWE=", and a single "M" gives "TQ==".
    const size_t left = text.size() - i;
    if (left > 0) {
        uint32_t v = static_cast<unsigned char>(text[i]) << 16;
        if (left == 2)
            v |= static_cast<unsigned char>(text[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

int StartNetworking() {
    // Sends use MSG_NOSIGNAL; nothing process-wide needs changing.
    return 0;
}

} // namespace vx
