#pragma once
// A non-blocking TCP connection with a send queue and a receive queue. Nothing blocks but
// the name lookup; each Run advances the connection by one step. Owned by one thread.

#include <cstdint>
#include <string>

#include <netinet/in.h>

#include "metadata/byte_ring.h"

namespace vx {

class JNL_Connection {
public:
    enum State : uint8_t {
        kStateError = 0,
        kStateIdle = 1,
        kStateResolving = 2,
        kStateConnecting = 3,
        kStateConnected = 4,
        kStateClosing = 5,
        kStateClosed = 6
    };

    JNL_Connection(uint32_t sendSize, uint32_t receiveSize);
    ~JNL_Connection();
    JNL_Connection(const JNL_Connection&) = delete;
    JNL_Connection& operator=(const JNL_Connection&) = delete;

    void Connect(const std::string& host, int port);
    // Takes over a socket that is already connected (made non-blocking here): for tests
    // and fuzzing, which speak over a socket pair.
    void Adopt(int socket);

    // One step; a limit of -1 means none. The counts of bytes moved go to sent and received.
    void Run(int sendLimit = -1, int receiveLimit = -1, int* sent = nullptr,
             int* received = nullptr);

    // A quick close, or any close before the connection is up, drops everything at once;
    // otherwise what is queued still goes out first.
    void Close(bool quick = false);

    uint32_t SendSpace() const { return send_.Space(); }
    // 0, or -1 when the data does not fit (nothing is queued then).
    int Send(const void* data, uint32_t length);
    int SendText(const std::string& text);

    uint32_t ReceivedCount() const { return receive_.Count(); }
    uint32_t ReceiveSpace() const { return receive_.Space(); }
    uint32_t Peek(void* buffer, uint32_t length) const { return receive_.Peek(buffer, length); }
    uint32_t Receive(void* buffer, uint32_t length);
    // The received byte at index, or -1 beyond the data; consume drops one byte from the front.
    int PeekByte(uint32_t index, bool consume);

    // Line ends among the received bytes: CR LF and LF CR count once, CR CR and LF LF twice.
    uint32_t CountLines() const;
    // Whether a line end has arrived that cannot still grow into a CR LF pair: a CR that is
    // the last byte received may be followed by its LF in the next step.
    bool HasCompleteLine() const;

    // Takes one line without its end into buffer (NUL-terminated, buffer holds maximum + 1).
    // Returns 1 when the line is longer than maximum: the rest stays queued.
    int ReadLine(char* buffer, uint32_t maximum);
    // The same into a string; false when no line end has arrived (nothing is taken).
    bool ReadLine(std::string& line, uint32_t maximum);

    State GetState() const { return state_; }
    const char* GetErrorText() const { return error_; }

private:
    void fail(const char* text);
    void closeSocket();
    void stepResolving();
    void stepConnecting();
    void stepTransfer(int sendLimit, int receiveLimit, int* sent, int* received);

    int socket_ = -1;
    int port_ = 0;
    ByteRing send_;
    ByteRing receive_;
    std::string host_;
    State state_ = kStateIdle;
    sockaddr_in address_{};
    const char* error_ = "";
};

} // namespace vx
