// A CDDB server's reply, as bytes on the wire: status line, headers, body. Whatever it
// sends, the client must end with a body or an error and stay within its bounds.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

#include "metadata/http_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536)
        return 0; // what one socket buffer holds without a reader
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(pair[1], data + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::shutdown(pair[1], SHUT_WR);

    vx::JNL_HTTPGet request(8192);
    request.SetMaxRedirects(0); // a redirect would look a host name up
    request.ConnectOverSocket("127.0.0.1:80/~cddb/cddb.cgi", pair[0]);
    const std::atomic<bool> cancel{false};
    const vx::HttpReply reply =
        vx::CollectConnectedReply(request, cancel, 16384, std::chrono::milliseconds(0));
    if (reply.text.size() > 16384 || (!reply.text.empty() && !reply.error.empty()))
        __builtin_trap();
    ::close(pair[1]);
    return 0;
}
