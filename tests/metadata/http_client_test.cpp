/*
 * Drives the HTTP client (JNL_HTTPGet, JNL_HTTPPost and JNL_Connection, run through CollectReply)
 * against LoopbackHttpServer, which records each request and answers from a handler. The tests
 * check the request line and headers sent, body collection, error status, redirects, the proxy,
 * line ends split across reads, NUL bytes, cancellation, size bounds, bad URLs, refused
 * connections, POST resending and reuse of one object. The get helper wraps a fresh request with
 * an optional proxy and byte bound.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "metadata/http_reply.h"
#include "support/loopback_http_server.h"

namespace vx {
namespace {

using test::HttpResponse;
using test::LoopbackHttpServer;
using test::ReceivedRequest;
using test::ServerResponse;

// This flag is never set, so requests that use it run until they finish or fail on their own.
std::atomic<bool> notCancelled{false};

ServerResponse ok(const std::string& body) {
    return HttpResponse(200, "OK", body);
}

HttpReply get(const std::string& url, const std::string& proxy = {},
              size_t maxBytes = kMaxHttpReplyBytes) {
    // The proxy string goes to the request's constructor, while the URL and byte bound go to
    // CollectReply.
    JNL_HTTPGet request(8192, proxy);
    return CollectReply(request, url, notCancelled, maxBytes);
}

// Runs the request while another thread sets the cancel flag after a while.
HttpReply getCancelledAfter(const std::string& url, int ms) {
    // The flag lives on this stack frame, so the thread is joined before returning to keep its
    // reference valid.
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        cancel = true;
    });
    JNL_HTTPGet request(8192);
    // CollectReply must notice the flag and return by itself, or the join below would wait
    // forever.
    HttpReply reply = CollectReply(request, url, cancel);
    canceller.join();
    return reply;
}

TEST(HttpClient, SendsTheRequestAndCollectsTheBody) {
    LoopbackHttpServer server([](const ReceivedRequest&) { return ok("hello\r\nworld\n"); });
    // The body is kept byte for byte, CR LF included. The request is HTTP/1.0 with a single Host
    // header that carries no port.
    const HttpReply reply = get(server.HostPort() + "/path?x=1&y");
    EXPECT_EQ(reply.text, "hello\r\nworld\n");
    EXPECT_EQ(reply.replyCode, 200);
    ASSERT_EQ(server.Requests().size(), 1u);
    const ReceivedRequest r = server.Requests()[0];
    EXPECT_EQ(r.requestLine, "GET /path?x=1&y HTTP/1.0");
    EXPECT_EQ(r.headerLines, std::vector<std::string>{"Host:127.0.0.1"});
}

TEST(HttpClient, SendsCredentialsOfTheUrl) {
    LoopbackHttpServer server([](const ReceivedRequest&) { return ok("x"); });
    // Credentials before "@" in the URL are stripped from the host and sent as a Basic
    // Authorization header.
    EXPECT_EQ(get("user:pw@" + server.HostPort() + "/p").text, "x");
    EXPECT_EQ(server.Requests().at(0).Header("Authorization"), "Basic dXNlcjpwdw==");
}

TEST(HttpClient, AnErrorStatusEndsTheRequestWithItsLine) {
    LoopbackHttpServer server(
        [](const ReceivedRequest&) { return HttpResponse(404, "Not Found", "gone"); });
    // An error status gives no text, the status line as the error, and its code in replyCode.
    const HttpReply reply = get(server.HostPort() + "/");
    EXPECT_EQ(reply.text, "");
    EXPECT_EQ(reply.error, "HTTP/1.0 404 Not Found");
    EXPECT_EQ(reply.replyCode, 404);
}

TEST(HttpClient, FollowsRedirectsThatNameALocation) {
    // The Location header name matches in any letter case and leading spaces are skipped. A bare
    // path is resolved against the same server.
    LoopbackHttpServer server([](const ReceivedRequest& r) {
        if (r.Target() == "/old")
            return HttpResponse(302, "Found", "", {"Server: test", "location:   /new?a=b"});
        if (r.Target() == "/older")
            return HttpResponse(301, "Moved", "", {"Location: http://127.0.0.1:1/nowhere"});
        if (r.Target() == "/loop")
            return HttpResponse(302, "Found", "", {"Location: /loop"});
        if (r.Target() == "/nowhere")
            return HttpResponse(302, "Found", "", {"Location:   "});
        return ok("arrived at " + r.Target());
    });
    EXPECT_EQ(get(server.HostPort() + "/old").text, "arrived at /new?a=b");
    // Two requests were made: /old and then /new.
    EXPECT_EQ(server.Requests().size(), 2u);

    // A Location of only spaces counts as no location.
    const HttpReply noLocation = get(server.HostPort() + "/nowhere");
    EXPECT_EQ(noLocation.text, "");
    EXPECT_EQ(noLocation.error, "redirect without a location");

    const HttpReply loop = get(server.HostPort() + "/loop");
    EXPECT_EQ(loop.error, "too many redirects");
    // The total adds 2 for /old, 1 for /nowhere, and for /loop its first request plus
    // kMaxHttpRedirects followed redirects before giving up.
    EXPECT_EQ(server.Requests().size(), 2u + 1u + 1u + kMaxHttpRedirects);
}

TEST(HttpClient, GoesThroughAProxyWithBasicAuthentication) {
    LoopbackHttpServer proxy([](const ReceivedRequest&) { return ok("via proxy"); });
    const HttpReply reply =
        get("cddb.example:8880/~cddb/cddb.cgi?cmd=x", "u:p@ss@" + proxy.HostPort());
    EXPECT_EQ(reply.text, "via proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    const ReceivedRequest r = proxy.Requests()[0];
    EXPECT_EQ(r.requestLine, "GET http://cddb.example:8880/~cddb/cddb.cgi?cmd=x HTTP/1.0");
    EXPECT_EQ(r.Header("Host"), "cddb.example");
    EXPECT_EQ(r.Header("Proxy-Authorization"), "Basic " + Base64Encode("u:p@ss"));
    EXPECT_FALSE(r.HasHeader("Authorization"));

    // A password may hold "/" and "@".
    EXPECT_EQ(get("cddb.example/x", "u:a/b@c@" + proxy.HostPort()).text, "via proxy");
    EXPECT_EQ(proxy.Requests().at(1).Header("Proxy-Authorization"),
              "Basic " + Base64Encode("u:a/b@c"));

    // A proxy without credentials sends none.
    EXPECT_EQ(get("cddb.example/x", proxy.HostPort()).text, "via proxy");
    EXPECT_FALSE(proxy.Requests().at(2).HasHeader("Proxy-Authorization"));
}

TEST(HttpClient, ALineEndSplitBetweenItsTwoBytesIsOneLineEnd) {
    LoopbackHttpServer server([](const ReceivedRequest&) {
        ServerResponse r;
        // With 150 ms between chunks each one arrives as its own read. A CR ending one read and an
        // LF starting the next must still form one line end, or a blank line would end the headers
        // early.
        r.chunks = {"HTTP/1.0 200 OK\r", "\nX-A: 1\r", "\n\r", "\nbody"};
        r.chunkDelayMs = 150;
        return r;
    });
    JNL_HTTPGet request;
    const HttpReply reply = CollectReply(request, server.HostPort() + "/", notCancelled);
    EXPECT_EQ(reply.text, "body");
    EXPECT_EQ(request.GetHeader("X-A"), "1");
}

TEST(HttpClient, ANulCutsTheRestOfItsPiece) {
    LoopbackHttpServer server(
        [](const ReceivedRequest&) { return ok(std::string("before\0after", 12)); });
    const HttpReply reply = get(server.HostPort() + "/");
    EXPECT_EQ(reply.text, "before");
    EXPECT_EQ(reply.error, "");
}

TEST(HttpClient, AServerThatNeverClosesRunsUntilCancelled) {
    // The connection either stays open or keeps sending, so the reply never ends by itself. After
    // 400 ms the cancel gives the error "cancelled" and drops the partial text.
    for (auto ending : {ServerResponse::Ending::HoldOpen, ServerResponse::Ending::Endless}) {
        LoopbackHttpServer server([ending](const ReceivedRequest&) {
            ServerResponse r = ok("partial");
            r.ending = ending;
            return r;
        });
        const HttpReply reply = getCancelledAfter(server.HostPort() + "/", 400);
        EXPECT_EQ(reply.text, "");
        EXPECT_EQ(reply.error, "cancelled");
    }
}

TEST(HttpClient, RepliesAndHeadersAreBounded) {
    LoopbackHttpServer endless([](const ReceivedRequest& r) {
        ServerResponse response = ok("");
        if (r.Target() == "/headers")
            response.chunks = {"HTTP/1.0 200 OK\r\n" + std::string(100, 'h')};
        response.ending = ServerResponse::Ending::Endless;
        return response;
    });
    // The error message names the bound the caller passed, here 20000.
    const HttpReply body = get(endless.HostPort() + "/body", {}, 20000);
    EXPECT_EQ(body.text, "");
    EXPECT_EQ(body.error, "reply larger than 20000 bytes");
    // Filler without line ends: header "lines" of 4096 bytes until the bound.
    const HttpReply headers = get(endless.HostPort() + "/headers");
    EXPECT_EQ(headers.error, "reply headers too large");
}

TEST(HttpClient, BadUrlsAndRefusedConnectionsFail) {
    // Each URL is refused before any connection: empty, no host, port 0, a non-numeric port, a
    // space in the path, and CR LF that would add a header.
    for (const char* url : {"", "/path", "host:0/", "host:x/", "host/a b", "host/a\r\nX: y"}) {
        JNL_HTTPGet request;
        request.Connect(url);
        EXPECT_EQ(request.Run(), -1) << url;
        EXPECT_STREQ(request.GetErrorText(), "invalid URL") << url;
    }
    // A port nobody listens on.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), len);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    const HttpReply refused = get("127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/");
    EXPECT_EQ(refused.text, "");
    EXPECT_EQ(refused.error, "connecting to host");
}

TEST(HttpClient, PostSendsHeadersAndBodyAgainAfterARedirect) {
    LoopbackHttpServer server([](const ReceivedRequest& r) {
        if (r.Target() == "/submit")
            return HttpResponse(302, "Found", "", {"Location: /submit2"});
        return ok("got " + r.body);
    });
    JNL_HTTPPost post(8192);
    // The caller supplies Content-Length, which is 9, the length of "body text".
    post.SetExtraHeaders("X-One: 1\r\nContent-Length: 9\r\n");
    post.SetBody("body text");
    const HttpReply reply = CollectReply(post, server.HostPort() + "/submit", notCancelled);
    EXPECT_EQ(reply.text, "got body text");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // After the redirect the method stays POST and the extra headers and body are sent again.
    for (const ReceivedRequest& r : requests) {
        EXPECT_EQ(r.Method(), "POST");
        EXPECT_EQ(r.Header("X-One"), "1");
        EXPECT_EQ(r.body, "body text");
    }
    EXPECT_EQ(requests[1].requestLine, "POST /submit2 HTTP/1.0");
}

TEST(HttpClient, OneObjectServesRequestsInARow) {
    LoopbackHttpServer server([](const ReceivedRequest& r) { return ok(r.Target()); });
    // The same object is reused, so a second CollectReply must start from a fresh state.
    JNL_HTTPGet request;
    EXPECT_EQ(CollectReply(request, server.HostPort() + "/a", notCancelled).text, "/a");
    EXPECT_EQ(CollectReply(request, server.HostPort() + "/b", notCancelled).text, "/b");
}

TEST(JnlConnection, CountsAndReadsLines) {
    LoopbackHttpServer server([](const ReceivedRequest&) {
        ServerResponse r;
        // CR LF and LF CR each end one line. CR CR and LF LF are two line ends, which gives an
        // empty line. The unterminated tail is not counted as a line.
        r.chunks = {"one\r\ntwo\n\rthree\r\rfour\n\nlong-line-here"};
        return r;
    });
    // Sending 10 bytes below leaves a SendSpace of 54, which shows a send buffer of 64 bytes.
    JNL_Connection c(64, 4096);
    c.Connect("127.0.0.1", server.Port());
    c.SendText("X\r\n\r\n");
    // Run is polled about every 5 ms, up to 200 times, until the server closes.
    for (int i = 0; i < 200 && c.GetState() != JNL_Connection::kStateClosed; ++i) {
        c.Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(c.GetState(), JNL_Connection::kStateClosed);
    EXPECT_EQ(c.CountLines(), 6u);
    char line[32];
    const char* expected[] = {"one", "two", "three", "", "four", ""};
    for (const char* e : expected) {
        ASSERT_EQ(c.ReadLine(line, sizeof line - 1), 0);
        EXPECT_STREQ(line, e);
    }
    // A line longer than the limit returns 1, copies its first 4 bytes and leaves the rest unread.
    EXPECT_EQ(c.ReadLine(line, 4), 1);
    EXPECT_STREQ(line, "long");
    // Passing true removes the peeked byte, so the 10 bytes of "-line-here" drop to 9. Index 9 is
    // then past the end and gives -1.
    EXPECT_EQ(c.PeekByte(0, true), '-');
    EXPECT_EQ(c.ReceivedCount(), 9u);
    EXPECT_EQ(c.PeekByte(9, false), -1);
    EXPECT_EQ(c.Send("0123456789", 10), 0);
    EXPECT_EQ(c.SendSpace(), 54u);
    // 55 bytes exceed the 54 free, so the whole send is refused and nothing is queued.
    EXPECT_EQ(c.Send(std::string(55, 'x').data(), 55), -1);
    EXPECT_EQ(c.SendSpace(), 54u);
}

} // namespace
} // namespace vx
