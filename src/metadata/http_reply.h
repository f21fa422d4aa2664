#pragma once
// The polling loop every freedb request runs: drive the request until the server closes,
// collecting the body, or until the caller's cancel flag is set.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include "metadata/jnl_http.h"

namespace vx {

// No freedb reply comes near this (a 99-track record with extended data is tens of KiB);
// a server that sends without end is cut off here instead of exhausting memory.
inline constexpr size_t kMaxHttpReplyBytes = 4 * 1024 * 1024;
// A request that makes no progress (connecting, or waiting for more of the reply) for this
// long fails: a server that accepts and never answers must not hold anything up.
inline constexpr std::chrono::milliseconds kDefaultHttpIdle{30000};

struct HttpReply {
    std::string text;  // the body; empty unless complete
    std::string error; // why it is empty: the request's error, "cancelled", or the bound
    int replyCode = 0; // the HTTP status code, 0 when none arrived
};

// Text: each piece of the body is kept up to its first NUL (what the CDDB replies need).
// Binary: every byte is kept.
enum class ReplyBody { Text, Binary };

// Connects the request to url (HTTP/1.0) and runs it to its end. The body is taken in
// pieces of at most 4096 bytes.
HttpReply CollectReply(JNL_HTTPGet& request, const std::string& url,
                       const std::atomic<bool>& cancel, size_t maxBytes = kMaxHttpReplyBytes,
                       ReplyBody kind = ReplyBody::Text,
                       std::chrono::milliseconds idle = kDefaultHttpIdle);

// The loop alone, for a request already connected; pollSleep is slept before and after
// every step (30 ms in the program).
HttpReply CollectConnectedReply(JNL_HTTPGet& request, const std::atomic<bool>& cancel,
                                size_t maxBytes, std::chrono::milliseconds pollSleep,
                                ReplyBody kind = ReplyBody::Text,
                                std::chrono::milliseconds idle = kDefaultHttpIdle);

} // namespace vx
