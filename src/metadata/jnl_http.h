#pragma once
// HTTP/1.x requests over JNL_Connection, polled: GET and POST with redirects, Basic
// credentials in the URL and an optional proxy ("[user[:password]@]host[:port]").
// One object serves several requests in a row; each Connect starts afresh.

#include <cstdint>
#include <memory>
#include <string>

#include "metadata/http_url.h"
#include "metadata/jnl_connection.h"

namespace vx {

// Bounds on what a server can make us hold or do before the body.
inline constexpr uint32_t kMaxHttpHeaderBytes = 64 * 1024;
inline constexpr int kMaxHttpRedirects = 10;

class JNL_HTTPGet {
public:
    explicit JNL_HTTPGet(uint32_t receiveSize = 8192, const std::string& proxy = {});
    virtual ~JNL_HTTPGet();
    JNL_HTTPGet(const JNL_HTTPGet&) = delete;
    JNL_HTTPGet& operator=(const JNL_HTTPGet&) = delete;

    // version: the digit after "HTTP/1." (taken modulo 10).
    void Connect(const std::string& url, int version = 0);
    // Connect, with the request going over a socket that is already connected.
    void ConnectOverSocket(const std::string& url, int socket);

    // -1 error, 0 in progress, 1 connection closed (the body is complete).
    int Run();
    // -1 error, 0 connecting or waiting for the status line, 1 headers, 2 body.
    int GetStatus() const;
    // The number after the first space of the status line; 0 before it arrives.
    int ReplyCode() const;
    uint32_t BodyCount() const;
    uint32_t GetBody(char* buffer, uint32_t length);
    const char* GetErrorText() const { return error_.c_str(); }

    const std::string& StatusLine() const { return statusLine_; }
    // How many redirects one request follows (kMaxHttpRedirects unless set).
    void SetMaxRedirects(int count) { maxRedirects_ = count; }
    // The value of the first header of that name (without regard to case), or empty.
    std::string GetHeader(const std::string& name) const;

protected:
    virtual const char* method() const { return "GET"; }
    virtual std::string extraHeaders() const { return {}; }
    virtual std::string body() const { return {}; }
    virtual bool yieldsAroundSteps() const { return true; }

private:
    void fail(const std::string& text);
    void stepStatusLine();
    int stepRedirect();
    void stepHeaders();
    bool takeHeaderLine(std::string& line);

    uint32_t receiveSize_;
    std::unique_ptr<JNL_Connection> connection_;
    int httpState_ = 0; // -1 error, 0 status line, 1 redirect, 2 headers, 3 body
    std::string url_;
    ParsedUrl target_;
    ParsedUrl proxy_;
    std::string requestText_;
    std::string statusLine_;
    std::string headerBlock_; // each line NUL-terminated, the block ending with one more NUL
    std::string error_;
    uint32_t headerBytes_ = 0;
    int redirects_ = 0;
    int maxRedirects_ = kMaxHttpRedirects;
    int version_ = 0;
};

class JNL_HTTPPost : public JNL_HTTPGet {
public:
    using JNL_HTTPGet::JNL_HTTPGet;

    // Sent after the standard headers; the caller ends each line with CR LF and supplies
    // Content-Length itself. An empty text sets nothing.
    void SetExtraHeaders(const std::string& text) {
        if (!text.empty())
            extra_ = text;
    }
    void SetBody(const std::string& text) {
        if (!text.empty())
            body_ = text;
    }

protected:
    const char* method() const override { return "POST"; }
    std::string extraHeaders() const override { return extra_; }
    std::string body() const override { return body_; }
    bool yieldsAroundSteps() const override { return false; }

private:
    std::string extra_;
    std::string body_;
};

} // namespace vx
