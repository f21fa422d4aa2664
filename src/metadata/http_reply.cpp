/*
 * Drives a JNL_HTTPGet request by polling: each pass checks for progress, runs one step of the
 * request, then drains whatever body has arrived into the reply. The loop ends when the request
 * reports the connection closed, fails, passes the byte bound, stays idle too long or sees the
 * cancel flag. On every ending but a clean close the text is cleared and error says why.
 */
#include "metadata/http_reply.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace vx {

namespace {
constexpr auto kPollSleep = std::chrono::milliseconds(30);
constexpr uint32_t kPieceBytes = 4096;
} // namespace

HttpReply CollectReply(JNL_HTTPGet& request, const std::string& url,
                       const std::atomic<bool>& cancel, size_t maxBytes, ReplyBody kind,
                       std::chrono::milliseconds idle) {
    HttpReply reply;
    StartNetworking();
    if (cancel.load()) {
        reply.error = "cancelled";
        return reply;
    }
    request.Connect(url, 0);
    return CollectConnectedReply(request, cancel, maxBytes, kPollSleep, kind, idle);
}

HttpReply CollectConnectedReply(JNL_HTTPGet& request, const std::atomic<bool>& cancel,
                                size_t maxBytes, std::chrono::milliseconds pollSleep,
                                ReplyBody kind, std::chrono::milliseconds idle) {
    HttpReply reply;
    char piece[kPieceBytes + 1];
    auto lastProgress = std::chrono::steady_clock::now();
    // -2 matches no status, so the first pass always counts as progress and starts the idle clock.
    int lastStatus = -2;
    size_t lastSize = 0;
    while (!cancel.load()) {
        const int status = request.GetStatus();
        // Progress is a change of status or of collected size; e.g. with the default 30000 ms
        // idle, a request whose status and size stay the same for over 30 s ends with "no answer
        // for 30 s".
        if (status != lastStatus || reply.text.size() != lastSize) {
            lastStatus = status;
            lastSize = reply.text.size();
            lastProgress = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastProgress > idle) {
            reply.text.clear();
            reply.error =
                "no answer for " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(idle).count()) +
                " s";
            return reply;
        }
        if (pollSleep.count() > 0)
            std::this_thread::sleep_for(pollSleep);
        const int result = request.Run();
        if (pollSleep.count() > 0)
            std::this_thread::sleep_for(pollSleep);
        reply.replyCode = request.ReplyCode();
        if (result == -1) {
            reply.text.clear();
            reply.error = request.GetErrorText();
            return reply;
        }
        if (request.GetStatus() > 0) {
            while (request.BodyCount() > 0) {
                const uint32_t n = request.GetBody(piece, kPieceBytes);
                // piece has one byte beyond kPieceBytes, so the terminator always fits; in text
                // mode strlen then stops at the first NUL within the piece.
                piece[n] = 0;
                reply.text.append(piece, kind == ReplyBody::Binary ? n : std::strlen(piece));
                if (reply.text.size() > maxBytes) {
                    reply.text.clear();
                    reply.error = "reply larger than " + std::to_string(maxBytes) + " bytes";
                    return reply;
                }
            }
        }
        if (result == 1) {
            if (request.GetStatus() <= 0) {
                reply.text.clear();
                reply.error = "connection closed before the reply";
            }
            return reply;
        }
    }
    reply.text.clear();
    reply.error = "cancelled";
    return reply;
}

} // namespace vx
