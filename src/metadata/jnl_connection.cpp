/*
 * Drives one non-blocking IPv4 TCP socket through a state machine. Connect or Adopt sets the
 * starting state, and each Run performs the step for the current state: name lookup, connect
 * completion, then moving bytes between the socket and the two ByteRing queues. Send, Receive,
 * PeekByte and ReadLine touch only the queues, never the socket. fail records a static text and
 * sets kStateError, while a peer close or a drained graceful close ends in kStateClosed.
 */
#include "metadata/jnl_connection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx {

namespace {
constexpr size_t kMaxHostChars = 255;
}

JNL_Connection::JNL_Connection(uint32_t sendSize, uint32_t receiveSize)
    : send_(sendSize), receive_(receiveSize) {}

JNL_Connection::~JNL_Connection() {
    closeSocket();
}

// error_ keeps only the pointer, so text must outlive the object, as string literals do.
void JNL_Connection::fail(const char* text) {
    error_ = text;
    state_ = kStateError;
}

// Setting socket_ to -1 makes later calls do nothing, such as the destructor's call after a Close.
void JNL_Connection::closeSocket() {
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        socket_ = -1;
    }
}

// Only prepares the connection. Close(true) drops any earlier socket and queued bytes, and the
// lookup waits for the next Run in kStateResolving. The port is cast to 16 bits, so values above
// 65535 wrap.
void JNL_Connection::Connect(const std::string& host, int port) {
    Close(true);
    port_ = port;
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        fail("creating socket");
        return;
    }
    host_ = host.substr(0, kMaxHostChars);
    if (host_.empty()) {
        fail("empty hostname");
        return;
    }
    address_ = {};
    address_.sin_family = AF_INET;
    address_.sin_port = htons(static_cast<uint16_t>(port));
    address_.sin_addr.s_addr = inet_addr(host_.c_str());
    state_ = kStateResolving;
}

// The next Run already transfers data. The Close(true) first empties both queues, so anything
// queued before is lost.
void JNL_Connection::Adopt(int socket) {
    Close(true);
    socket_ = socket;
    ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
    host_ = "adopted";
    state_ = kStateConnected;
}

// Blocks for as long as getaddrinfo does and uses only its first result. A non-blocking connect
// usually reports EINPROGRESS, which leaves completion to stepConnecting.
void JNL_Connection::stepResolving() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host_.c_str(), nullptr, &hints, &found) != 0 || !found) {
        fail("resolving hostname");
        return;
    }
    address_.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) == 0)
        state_ = kStateConnected;
    else if (errno == EINPROGRESS || errno == EWOULDBLOCK)
        state_ = kStateConnecting;
    else
        fail("connecting to host");
}

void JNL_Connection::stepConnecting() {
    // A zero timeout means no waiting. While the socket is not yet writable, the state stays
    // kStateConnecting and the next Run checks again.
    pollfd p{socket_, POLLOUT, 0};
    const int r = ::poll(&p, 1, 0);
    if (r < 0) {
        fail("connecting to host (calling select())");
        return;
    }
    if (r == 0)
        return;
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &len);
    if (error != 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
        fail("connecting to host");
    else if (p.revents & POLLOUT)
        state_ = kStateConnected;
}

// Sends before receiving. Example: a receive limit of 100, with 300 bytes waiting and a free span
// of 60 before the queue wraps. The first recv asks for 60, the second for 40, and the budget is
// spent.
void JNL_Connection::stepTransfer(int sendLimit, int receiveLimit, int* sent, int* received) {
    // Send from the front of the queue; a wrapped queue goes out over two steps at most.
    uint32_t budget = sendLimit < 0 ? send_.Count() : static_cast<uint32_t>(sendLimit);
    while (budget > 0 && send_.Count() > 0) {
        uint32_t span = 0;
        const uint8_t* data = send_.QueuedSpan(span);
        const ssize_t n = ::send(socket_, data, std::min(span, budget), MSG_NOSIGNAL);
        if (n <= 0)
            break; // would block, or an error the receive side reports
        send_.Drop(static_cast<uint32_t>(n));
        budget -= static_cast<uint32_t>(n);
        if (sent)
            *sent += static_cast<int>(n);
    }

    budget = receiveLimit < 0 ? receive_.Space() : static_cast<uint32_t>(receiveLimit);
    while (budget > 0 && receive_.Space() > 0) {
        uint32_t span = 0;
        uint8_t* into = receive_.FreeSpan(span);
        const uint32_t want = std::min(span, budget);
        const ssize_t n = ::recv(socket_, into, want, 0);
        // Zero means the peer closed. Any error other than would-block or interrupt ends the
        // connection the same way, with no error text.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            state_ = kStateClosed;
            return;
        }
        if (n < 0)
            break;
        receive_.Commit(static_cast<uint32_t>(n));
        budget -= static_cast<uint32_t>(n);
        if (received)
            *received += static_cast<int>(n);
        // A short read means the socket had nothing more to give just now.
        if (static_cast<uint32_t>(n) < want)
            break; // nothing more waiting
    }
    // A graceful Close finishes once the send queue drains. The socket stays open until
    // Close(true), Connect, Adopt or the destructor.
    if (state_ == kStateClosing && send_.Count() == 0)
        state_ = kStateClosed;
}

void JNL_Connection::Run(int sendLimit, int receiveLimit, int* sent, int* received) {
    if (sent)
        *sent = 0;
    if (received)
        *received = 0;
    switch (state_) {
    case kStateResolving:
        stepResolving();
        break;
    case kStateConnecting:
        stepConnecting();
        break;
    case kStateConnected:
    case kStateClosing:
        stepTransfer(sendLimit, receiveLimit, sent, received);
        break;
    default:
        break;
    }
}

// Only a graceful close of a connected socket is deferred, to later Run calls that flush the send
// queue. Every other case resets all fields at once.
void JNL_Connection::Close(bool quick) {
    if (!quick && state_ == kStateConnected) {
        state_ = kStateClosing;
        return;
    }
    closeSocket();
    send_.Clear();
    receive_.Clear();
    host_.clear();
    address_ = {};
    port_ = 0;
    state_ = kStateClosed;
}

int JNL_Connection::Send(const void* data, uint32_t length) {
    return send_.Append(data, length) ? 0 : -1;
}

int JNL_Connection::SendText(const std::string& text) {
    return Send(text.data(), static_cast<uint32_t>(text.size()));
}

uint32_t JNL_Connection::Receive(void* buffer, uint32_t length) {
    const uint32_t n = receive_.Peek(buffer, length);
    receive_.Drop(n);
    return n;
}

int JNL_Connection::PeekByte(uint32_t index, bool consume) {
    if (index >= receive_.Count())
        return -1;
    const int b = receive_.At(index);
    if (consume)
        receive_.Drop(1);
    return b;
}

// Example: a CR LF b LF LF gives 3. The LF after the CR is skipped as its partner, while the two
// equal LFs each count.
uint32_t JNL_Connection::CountLines() const {
    uint32_t lines = 0;
    const uint32_t n = receive_.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = receive_.At(i);
        if (c != '\r' && c != '\n')
            continue;
        ++lines;
        if (i + 1 < n) {
            const uint8_t next = receive_.At(i + 1);
            if ((next == '\r' || next == '\n') && next != c)
                ++i; // the partner of a CR LF or LF CR pair
        }
    }
    return lines;
}

bool JNL_Connection::HasCompleteLine() const {
    const uint32_t n = receive_.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = receive_.At(i);
        if (c == '\n')
            return true;
        if (c == '\r')
            return i + 1 < n || state_ == kStateClosed;
    }
    return false;
}

// Writes buffer[taken], so buffer must hold maximum + 1 bytes. After a CR or LF, the partner byte
// of the pair is dropped only if it is already queued. A line of exactly maximum characters also
// returns 1, and its end is left for the next call.
int JNL_Connection::ReadLine(char* buffer, uint32_t maximum) {
    uint32_t taken = 0;
    while (taken < maximum) {
        const int c = PeekByte(0, false);
        if (c < 0)
            break;
        if (c == '\r' || c == '\n') {
            receive_.Drop(1);
            const int next = PeekByte(0, false);
            if ((next == '\r' || next == '\n') && next != c)
                receive_.Drop(1);
            buffer[taken] = 0;
            return 0;
        }
        buffer[taken++] = static_cast<char>(c);
        receive_.Drop(1);
    }
    buffer[taken] = 0;
    return taken == maximum ? 1 : 0;
}

bool JNL_Connection::ReadLine(std::string& line, uint32_t maximum) {
    line.clear();
    // Also proceeds when maximum bytes are waiting with no line end, so a full queue cannot stall.
    // The first maximum bytes then come out as a cut-off line: with maximum 4 over abcdef, the
    // line is abcd.
    if (!HasCompleteLine() && receive_.Count() < maximum)
        return false;
    std::string buffer(maximum + 1, '\0');
    ReadLine(buffer.data(), maximum);
    line.assign(buffer.c_str());
    return true;
}

} // namespace vx
