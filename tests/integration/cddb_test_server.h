#pragma once
// A CDDB service on loopback for the tests: answers query, read and submit over HTTP the
// way the real service does, from xmcd records the test registers, and records what it
// was sent. It also serves as an HTTP proxy (requests naming a full URL).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_http_server.h"

namespace vx::test {

// A fixture file from tests/integration/fixtures/cddb/.
std::string CddbFixture(const std::string& name);

class CddbTestServer {
public:
    using Override = std::function<std::optional<ServerResponse>(const ReceivedRequest&)>;

    CddbTestServer();

    // A record the server knows: query matches by disc id, read by category and id.
    void AddRecord(const std::string& category, const std::string& discId, const std::string& title,
                   const std::string& xmcd);
    // Answers requests before the service logic does, when it returns a response.
    void SetOverride(Override handler) { override_ = std::move(handler); }
    // Requests must carry this Proxy-Authorization ("user:password"), or get 407.
    void RequireProxyCredentials(const std::string& credentials) {
        proxyCredentials_ = credentials;
    }

    std::string HostPort() const { return http_.HostPort(); }
    int Port() const { return http_.Port(); }
    std::vector<ReceivedRequest> Requests() const { return http_.Requests(); }
    int Connections() const { return http_.Connections(); }

    // The CDDB command of a request ("cddb query ...") and its arguments.
    static std::string Command(const ReceivedRequest& request);
    static std::string Argument(const ReceivedRequest& request, const std::string& name);

private:
    ServerResponse answer(const ReceivedRequest& request);

    struct Record {
        std::string category, discId, title, xmcd;
    };
    std::vector<Record> records_;
    Override override_;
    std::string proxyCredentials_;
    LoopbackHttpServer http_;
};

} // namespace vx::test
