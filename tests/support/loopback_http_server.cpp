/*
 * Runs a small HTTP/1.0 server on a loopback port for tests. The constructor binds, listens and
 * starts an accept thread. Each accepted connection gets its own worker thread, which reads one
 * request, records it under the mutex, passes it to the handler and writes back the response's
 * chunks. Destruction sets stopping_, which every poll and sleep loop checks every 5 to 50 ms, and
 * then joins all the threads.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::test {

namespace {

// Caps how much of one request serve reads, so a body can be cut short at this size.
constexpr size_t kMaxRequestBytes = 1024 * 1024;

// Polls in 50 ms steps so a stalled peer cannot hold up shutdown. MSG_NOSIGNAL makes a closed peer
// give a failed send instead of SIGPIPE. Returns true only when every byte was sent, and false on
// a send error or on stopping.
bool sendAll(int socket, const std::string& data, const std::atomic<bool>& stopping) {
    size_t done = 0;
    while (done < data.size() && !stopping.load()) {
        pollfd p{socket, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::send(socket, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return done == data.size();
}

// Sleeps in 5 ms slices, so a long chunk delay ends soon after shutdown begins; a value of 0 or
// less sleeps not at all.
void sleepUnlessStopping(int ms, const std::atomic<bool>& stopping) {
    for (int waited = 0; waited < ms && !stopping.load(); waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

// Returns the whole line when it has no space.
std::string ReceivedRequest::Method() const {
    return requestLine.substr(0, requestLine.find(' '));
}

// For "GET /x HTTP/1.0" this gives "/x"; it is empty when the line has fewer than two spaces.
std::string ReceivedRequest::Target() const {
    const size_t a = requestLine.find(' ');
    const size_t b = requestLine.rfind(' ');
    return a == std::string::npos || b <= a ? std::string() : requestLine.substr(a + 1, b - a - 1);
}

// Matches the name case-insensitively and needs a colon right after it, so "Content-Length-X" does
// not match "Content-Length". The first match wins and its leading spaces are dropped. The result
// is empty both for a missing header and an empty value; HasHeader tells these apart.
std::string ReceivedRequest::Header(const std::string& name) const {
    for (const std::string& line : headerLines) {
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            std::string value = line.substr(name.size() + 1);
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
    }
    return {};
}

bool ReceivedRequest::HasHeader(const std::string& name) const {
    for (const std::string& line : headerLines)
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0)
            return true;
    return false;
}

// Headers come preformatted as "Name: value". No Content-Length is added, and the whole text is
// sent as a single chunk.
ServerResponse HttpResponse(int code, const std::string& reason, const std::string& body,
                            const std::vector<std::string>& headers) {
    std::string text = "HTTP/1.0 " + std::to_string(code) + " " + reason + "\r\n";
    for (const std::string& h : headers)
        text += h + "\r\n";
    text += "\r\n" + body;
    ServerResponse r;
    r.chunks.push_back(text);
    return r;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed port lets the kernel choose one; getsockname reads it back.
    socklen_t len = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), len) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &len) != 0)
        throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stopping_ = true;
    // The acceptor is joined first because it is the thread that appends to workers_.
    acceptor_.join();
    for (std::thread& t : workers_)
        t.join();
    ::close(listener_);
}

std::vector<ReceivedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::acceptLoop() {
    while (!stopping_.load()) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        ++connections_;
        workers_.emplace_back([this, socket] { serve(socket); });
    }
}

void LoopbackHttpServer::serve(int socket) {
    std::string data;
    ReceivedRequest request;
    size_t headerEnd = std::string::npos;
    size_t bodyLength = 0;
    char buffer[4096];
    // Read the head, then as much body as Content-Length announces.
    while (!stopping_.load() && data.size() < kMaxRequestBytes) {
        // Stops once the head and its announced body are in; for example, headerEnd 40 and
        // Content-Length 10 need 54 bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength)
            break;
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
        // The head is parsed only once, when the blank line first appears.
        if (headerEnd == std::string::npos &&
            (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            size_t pos = 0;
            while (pos < headerEnd) {
                const size_t end = data.find("\r\n", pos);
                const std::string line = data.substr(pos, end - pos);
                if (pos == 0)
                    request.requestLine = line;
                else
                    request.headerLines.push_back(line);
                pos = end + 2;
            }
            const std::string length = request.Header("Content-Length");
            bodyLength = length.empty() ? 0 : std::stoul(length);
        }
    }
    // Sends no response when the head never completed or shutdown began.
    if (headerEnd == std::string::npos || stopping_.load()) {
        ::close(socket);
        return;
    }
    request.body = data.substr(headerEnd + 4);
    {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so Requests() sees it while the reply is still
        // pending.
        requests_.push_back(request);
    }
    const ServerResponse response = handler_(request);
    for (size_t i = 0; i < response.chunks.size(); ++i) {
        if (i > 0)
            sleepUnlessStopping(response.chunkDelayMs, stopping_);
        if (!sendAll(socket, response.chunks[i], stopping_))
            break;
    }
    // Endless streams filler until a send fails or shutdown begins; HoldOpen waits for the client
    // to close.
    if (response.ending == ServerResponse::Ending::Endless) {
        const std::string filler(4096, 'x');
        while (!stopping_.load() && sendAll(socket, filler, stopping_)) {
        }
    } else if (response.ending == ServerResponse::Ending::HoldOpen) {
        while (!stopping_.load()) {
            pollfd p{socket, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && ::recv(socket, buffer, sizeof buffer, 0) <= 0)
                break; // the client went away
        }
    }
    ::close(socket);
}

} // namespace vx::test
