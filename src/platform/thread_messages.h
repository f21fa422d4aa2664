#pragma once
// Per-thread message queues: the stand-in for posting messages to a thread.
// A C interface, so run-time libraries loaded by name can post to the host's threads.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VX_EXPORT __attribute__((visibility("default")))

// Messages of our own start here; numbers below it are reserved.
#define VX_WM_APP 0x8000u
#define VX_WM_QUIT 0x0012u

// A queue holds at most this many messages; posting to a full queue fails.
#define VX_QUEUE_LIMIT 10000u

typedef struct VxMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
} VxMessage;

// The calling thread's id (never 0). Stable for the life of the thread.
VX_EXPORT uint32_t VxGetCurrentThreadId(void);

// Gives the calling thread its queue (a thread has none until it asks for one or reads
// from it). Posting to a thread without a queue fails, as it would on the original system.
VX_EXPORT void VxEnsureMessageQueue(void);

// 1 while the thread has a queue: it has asked for one and has not ended. A sender that
// waits for an answer uses it to notice a receiver that is gone.
VX_EXPORT int VxThreadHasQueue(uint32_t threadId);

// Returns 1 when the message was queued; 0 when the thread has no queue or it is full.
VX_EXPORT int VxPostThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);

// Queues several messages in order with one wake-up of the receiver. Returns how many were
// queued: all of them, or fewer when the queue fills (0 when the thread has no queue).
VX_EXPORT uint32_t VxPostThreadMessages(uint32_t threadId, const VxMessage* messages,
                                        uint32_t count);

// Waits for the next message. Returns 0 when it is the quit message, 1 otherwise.
VX_EXPORT int VxGetMessage(VxMessage* out);

// Like VxGetMessage, but gives up after timeoutMs. Returns -1 on timeout.
VX_EXPORT int VxGetMessageTimeout(VxMessage* out, uint32_t timeoutMs);

// Returns 1 and fills *out when a message is waiting (removing it when remove is non-zero).
VX_EXPORT int VxPeekMessage(VxMessage* out, int remove);

// Posts the quit message to the calling thread's own queue.
VX_EXPORT void VxPostQuitMessage(int exitCode);

#ifdef __cplusplus
}
#endif
