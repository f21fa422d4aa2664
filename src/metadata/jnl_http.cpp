/*
 * Sends one HTTP/1.x request over a JNL_Connection and parses the reply as it arrives, with one
 * httpState_ value per phase: status line, redirect header scan, headers, then body. Connect
 * builds and queues the whole request up front, so each Run only advances the socket and consumes
 * complete lines. A 301 or 302 restarts Connect at the Location target, up to maxRedirects_ times.
 * The body is whatever stays in the receive queue after the blank line, and subclasses change the
 * method, headers, body and yielding through the virtual hooks.
 */
#include "metadata/jnl_http.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <thread>

namespace vx {

namespace {

constexpr uint32_t kMaxStatusLineChars = 4095;
constexpr uint32_t kMaxHeaderLineChars = 4096;
// With a receive queue at least this large, a line with no end can reach the 4095- or
// 4096-character limits. ReadLine then yields a cut-off line instead of waiting forever.
constexpr uint32_t kMinReceiveSize = 4096;

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// A request line cannot carry spaces or control characters; a URL holding them is refused
// rather than sent as a different request.
bool isSendableUrl(const std::string& url) {
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

std::string withoutHttpScheme(const std::string& url) {
    return startsWithNoCase(url, "http://") ? url.substr(7) : url;
}

} // namespace

JNL_HTTPGet::JNL_HTTPGet(uint32_t receiveSize, const std::string& proxy)
    : receiveSize_(receiveSize) {
    if (!proxy.empty()) {
        // A proxy text has no path, so everything up to its last "@" is the credentials,
        // even a password holding "/".
        std::string text = proxy;
        if (const auto scheme = text.find("://"); scheme != std::string::npos)
            text.erase(0, scheme + 3);
        std::string credentials;
        if (const auto at = text.rfind('@'); at != std::string::npos) {
            credentials = text.substr(0, at);
            text.erase(0, at + 1);
        }
        proxy_ = ParseUrl(text);
        proxy_.credentials = credentials;
        proxy_.path.clear();
    }
}

JNL_HTTPGet::~JNL_HTTPGet() = default;

void JNL_HTTPGet::fail(const std::string& text) {
    error_ = text;
    httpState_ = -1;
}

// Any earlier connection is dropped first. redirects_ is reset here, so stepRedirect saves and
// restores it around its own call.
void JNL_HTTPGet::Connect(const std::string& url, int version) {
    connection_.reset();
    httpState_ = 0;
    statusLine_.clear();
    headerBlock_.clear();
    error_.clear();
    headerBytes_ = 0;
    redirects_ = 0;
    version_ = version;
    url_ = url;
    target_ = ParseUrl(url);
    if (target_.host.empty() || target_.port == 0 || !isSendableUrl(url)) {
        fail("invalid URL");
        return;
    }

    const bool viaProxy = !proxy_.host.empty();
    std::string request = std::string(method()) + " ";
    request += viaProxy ? "http://" + withoutHttpScheme(url) : target_.path;
    // The double modulo keeps the digit in 0..9 for negative versions too: 12 gives 2, and -3
    // gives 7.
    request += " HTTP/1." + std::to_string(((version % 10) + 10) % 10) + "\r\n";
    request += "Host:" + target_.host + "\r\n";
    if (!target_.credentials.empty())
        request += "Authorization: Basic " + Base64Encode(target_.credentials) + "\r\n";
    if (viaProxy && !proxy_.credentials.empty())
        request += "Proxy-Authorization: Basic " + Base64Encode(proxy_.credentials) + "\r\n";
    request += extraHeaders();
    request += "\r\n";
    request += body();

    connection_ = std::make_unique<JNL_Connection>(static_cast<uint32_t>(request.size() + 4),
                                                   std::max(receiveSize_, kMinReceiveSize));
    if (viaProxy)
        connection_->Connect(proxy_.host, proxy_.port);
    else
        connection_->Connect(target_.host, target_.port);
    // The request is only queued here and goes out once Run reaches kStateConnected. requestText_
    // keeps a copy for ConnectOverSocket.
    connection_->SendText(request);
    requestText_ = request;
}

bool JNL_HTTPGet::takeHeaderLine(std::string& line) {
    if (!connection_->ReadLine(line, kMaxHeaderLineChars))
        return false;
    // Two bytes per line stand for its CR LF. This caps the header lines a server can make us read
    // at 64 KiB; the status line is not counted.
    headerBytes_ += static_cast<uint32_t>(line.size()) + 2;
    if (headerBytes_ > kMaxHttpHeaderBytes) {
        fail("reply headers too large");
        return false;
    }
    return true;
}

// If no status line is queued yet, the connection runs once more and the read is retried, unless
// the peer has closed. Codes other than 200, 206, 301 and 302 end the request, with the status
// line as the error text.
void JNL_HTTPGet::stepStatusLine() {
    for (int attempt = 0; attempt < 2 && httpState_ == 0; ++attempt) {
        if (!connection_->ReadLine(statusLine_, kMaxStatusLineChars)) {
            if (attempt == 0 && connection_->GetState() != JNL_Connection::kStateClosed)
                connection_->Run();
            continue;
        }
        const int code = ReplyCode();
        if (code == 200 || code == 206)
            httpState_ = 2;
        else if (code == 301 || code == 302)
            httpState_ = 1;
        else
            fail(statusLine_);
        return;
    }
}

// Scans header lines for Location, and reaching the blank line first is an error. A Location
// starting with / is joined to the host and port that answered. The follow-up request uses
// HTTP/1.0, whatever version was asked for.
int JNL_HTTPGet::stepRedirect() {
    std::string line;
    while (httpState_ == 1 && takeHeaderLine(line)) {
        if (line.empty()) {
            fail("redirect without a location");
            return -1;
        }
        if (!startsWithNoCase(line, "Location:"))
            continue;
        std::string location = line.substr(9);
        location.erase(0, location.find_first_not_of(' '));
        if (location.empty())
            continue;
        if (++redirects_ > maxRedirects_) {
            fail("too many redirects");
            return -1;
        }
        if (location[0] == '/') // relative to the server that answered
            location = target_.host + ":" + std::to_string(target_.port) + location;
        const int redirects = redirects_;
        Connect(location, 0);
        redirects_ = redirects;
        return httpState_ == -1 ? -1 : 0;
    }
    return httpState_ == -1 ? -1 : 0;
}

// Each header line is stored NUL-terminated, and the blank line adds a final NUL. The bytes left
// queued after it are the body.
void JNL_HTTPGet::stepHeaders() {
    std::string line;
    while (httpState_ == 2 && takeHeaderLine(line)) {
        if (line.empty()) {
            headerBlock_ += '\0';
            httpState_ = 3;
            return;
        }
        headerBlock_ += line;
        headerBlock_ += '\0';
    }
}

void JNL_HTTPGet::ConnectOverSocket(const std::string& url, int socket) {
    Connect(url, 0);
    // connection_ is null when Connect refused the URL. Adopt's Close(true) empties the send queue
    // that Connect filled, so the saved request is queued again.
    if (connection_) {
        const std::string request = requestText_;
        connection_->Adopt(socket);
        connection_->SendText(request);
    }
}

// Outside the redirect phase, returns 1 once the connection has closed without an error, whatever
// phase parsing reached. In the redirect phase, a close before any Location is an error.
int JNL_HTTPGet::Run() {
    if (httpState_ == -1 || !connection_)
        return -1;
    const bool yield = yieldsAroundSteps();
    if (yield)
        std::this_thread::yield();
    connection_->Run();
    if (yield)
        std::this_thread::yield();

    const auto state = connection_->GetState();
    if (state == JNL_Connection::kStateError) {
        fail(connection_->GetErrorText());
        return -1;
    }
    // What arrived before the peer closed is still parsed, so a reply that comes with
    // the close in one step is not lost.
    if (httpState_ == 0)
        stepStatusLine();
    if (httpState_ == 1) {
        if (stepRedirect() < 0)
            return -1;
        if (httpState_ == 0)
            return 0; // the request to the new location is under way
        if (state == JNL_Connection::kStateClosed) {
            fail("redirect without a location");
            return -1;
        }
        return 0;
    }
    if (httpState_ == 2)
        stepHeaders();
    if (httpState_ == -1)
        return -1;
    return connection_->GetState() == JNL_Connection::kStateClosed ? 1 : 0;
}

int JNL_HTTPGet::GetStatus() const {
    switch (httpState_) {
    case -1:
        return -1;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// Example: HTTP/1.1 206 Partial Content gives 206, and a non-digit right after the space gives 0.
// The loop stops once code reaches 100000, so a long run of digits cannot overflow.
int JNL_HTTPGet::ReplyCode() const {
    const auto space = statusLine_.find(' ');
    if (space == std::string::npos)
        return 0;
    int code = 0;
    for (size_t i = space + 1; i < statusLine_.size() && code < 100000; ++i) {
        const char c = statusLine_[i];
        if (c < '0' || c > '9')
            break;
        code = code * 10 + (c - '0');
    }
    return code;
}

uint32_t JNL_HTTPGet::BodyCount() const {
    return httpState_ == 3 && connection_ ? connection_->ReceivedCount() : 0;
}

uint32_t JNL_HTTPGet::GetBody(char* buffer, uint32_t length) {
    return httpState_ == 3 && connection_ ? connection_->Receive(buffer, length) : 0;
}

// Walks the NUL-separated lines. The empty line from the closing NUL never matches, because the
// prefix includes the colon. Example: Content-Type:  text/html gives text/html.
std::string JNL_HTTPGet::GetHeader(const std::string& name) const {
    const std::string prefix = name + ":";
    for (size_t pos = 0; pos < headerBlock_.size();) {
        const size_t end = headerBlock_.find('\0', pos);
        const std::string line = headerBlock_.substr(pos, end - pos);
        if (startsWithNoCase(line, prefix.c_str())) {
            std::string value = line.substr(prefix.size());
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return {};
}

} // namespace vx
