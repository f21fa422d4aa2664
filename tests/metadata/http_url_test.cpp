/*
 * ParseUrl splits a URL into host, port, path and credentials, defaulting the port to 80 and the
 * path to "/". Base64Encode is checked against the RFC 4648 test vectors plus one binary input.
 */
#include <gtest/gtest.h>

#include "metadata/http_url.h"

namespace vx {
namespace {

TEST(ParseUrl, SplitsHostPortPathAndCredentials) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
        const char* credentials;
    };
    const Case cases[] = {
        {"host:8880/path?x", "host", 8880, "/path?x", ""},
        {"host", "host", 80, "/", ""},
        {"http://host/a/b", "host", 80, "/a/b", ""},
        {"user:pw@host/p", "host", 80, "/p", "user:pw"},
        {"user:p@ss@proxy:3128", "proxy", 3128, "/", "user:p@ss"},
        {"host:abc/x", "host", 0, "/x", ""},
        {"host:99999/", "host", 0, "/", ""},
        {"/path", "", 80, "/path", ""},
        {"", "", 80, "/", ""},
    };
    for (const Case& c : cases) {
        const ParsedUrl u = ParseUrl(c.url);
        EXPECT_EQ(u.host, c.host) << c.url;
        EXPECT_EQ(u.port, c.port) << c.url;
        EXPECT_EQ(u.path, c.path) << c.url;
        EXPECT_EQ(u.credentials, c.credentials) << c.url;
    }
}

TEST(Base64Encode, MatchesTheRfcVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"user:pw", "dXNlcjpwdw=="},
    };
    for (const auto& [in, out] : vectors)
        EXPECT_EQ(Base64Encode(in), out) << in;
    // The length is given so the NUL byte is kept. Bytes above 0x7f are encoded as raw bytes.
    EXPECT_EQ(Base64Encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

} // namespace
} // namespace vx
