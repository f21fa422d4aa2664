#pragma once
// URL and credential helpers of the HTTP client.

#include <string>

namespace vx {

struct ParsedUrl {
    std::string host;
    int port = 80;
    std::string path = "/";
    std::string credentials; // "user:password" as given, empty when none
};

// "[scheme://][credentials@]host[:port][/path]". A port that is not a number reads as 0,
// and so does one beyond 65535, so the caller rejects it.
ParsedUrl ParseUrl(const std::string& url);

// RFC 4648 Base64 with "=" padding and no line breaks.
std::string Base64Encode(const std::string& text);

// Prepares the process for sockets: a peer that closes early must not kill it with
// SIGPIPE. Repeated calls are harmless. Returns 0.
int StartNetworking();

} // namespace vx
