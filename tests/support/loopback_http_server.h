#pragma once
// A small HTTP server on 127.0.0.1 for the tests: it records every request it receives
// and answers with what the test's handler says, including answers that misbehave.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

struct ReceivedRequest {
    std::string requestLine; // "GET /path HTTP/1.0"
    std::vector<std::string> headerLines;
    std::string body;

    std::string Method() const;
    std::string Target() const;
    // The value of the first header of that name (case-insensitive), without leading spaces.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

struct ServerResponse {
    enum class Ending { Close, HoldOpen, Endless };
    std::vector<std::string> chunks; // sent in order, with chunkDelayMs between them
    int chunkDelayMs = 0;
    Ending ending = Ending::Close;
};

// "HTTP/1.0 <code> <reason>", the extra header lines, a blank line, the body.
ServerResponse HttpResponse(int code, const std::string& reason, const std::string& body,
                            const std::vector<std::string>& headers = {});

class LoopbackHttpServer {
public:
    using Handler = std::function<ServerResponse(const ReceivedRequest&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port_; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<ReceivedRequest> Requests() const;
    // Connections accepted so far (also those that never sent a whole request).
    int Connections() const { return connections_.load(); }

private:
    void acceptLoop();
    void serve(int socket);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

} // namespace vx::test
