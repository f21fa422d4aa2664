/*
 * Gives each thread a message queue, made on first use and registered under the thread's id in one
 * process-wide map, so any thread can post to it by number. Posting looks the queue up, appends
 * under the queue's own mutex up to VX_QUEUE_LIMIT, and wakes the reader. Every read calls
 * ownQueue first, so a thread that reads gets a queue even if it never asked for one. Queues are
 * shared pointers, so a poster that already holds one keeps it alive after its thread has ended
 * and the map entry is gone.
 */
#include "platform/thread_messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<VxMessage> messages;
};

// Queues outlive their lookup entry while a poster still holds them.
struct Registry {
    std::mutex mutex;
    std::unordered_map<uint32_t, std::shared_ptr<Queue>> queues;
};

Registry& registry() {
    static Registry* instance = new Registry; // never destroyed: threads may post at exit
    return *instance;
}

std::atomic<uint32_t> nextThreadId{1};

struct ThreadState {
    // Ids start at 1, and each thread takes its id once, when its thread_local state is first
    // built.
    uint32_t id = nextThreadId.fetch_add(1);
    std::shared_ptr<Queue> queue;
    // Runs at thread exit. Removing the entry makes VxThreadHasQueue answer 0 and later posts
    // fail.
    ~ThreadState() {
        if (queue) {
            std::lock_guard lock(registry().mutex);
            registry().queues.erase(id);
        }
    }
};

thread_local ThreadState self;

Queue& ownQueue() {
    // The queue is built before the registry lock is taken, because only the map insertion needs
    // that lock.
    if (!self.queue) {
        self.queue = std::make_shared<Queue>();
        std::lock_guard lock(registry().mutex);
        registry().queues[self.id] = self.queue;
    }
    return *self.queue;
}

std::shared_ptr<Queue> queueOf(uint32_t threadId) {
    std::lock_guard lock(registry().mutex);
    auto it = registry().queues.find(threadId);
    return it == registry().queues.end() ? nullptr : it->second;
}

// Called with the queue locked and a message present; it unlocks before returning. The quit
// message reads as 0, so a loop on VxGetMessage ends there.
int deliver(Queue& q, std::unique_lock<std::mutex>& lock, VxMessage* out) {
    *out = q.messages.front();
    q.messages.pop_front();
    lock.unlock();
    return out->message == VX_WM_QUIT ? 0 : 1;
}

} // namespace

extern "C" {

uint32_t VxGetCurrentThreadId(void) {
    return self.id;
}

void VxEnsureMessageQueue(void) {
    ownQueue();
}

int VxThreadHasQueue(uint32_t threadId) {
    return queueOf(threadId) ? 1 : 0;
}

int VxPostThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const VxMessage m{message, wParam, lParam};
    return VxPostThreadMessages(threadId, &m, 1) == 1 ? 1 : 0;
}

uint32_t VxPostThreadMessages(uint32_t threadId, const VxMessage* messages, uint32_t count) {
    std::shared_ptr<Queue> q = queueOf(threadId);
    if (!q || !messages)
        return 0;
    uint32_t queued = 0;
    {
        std::lock_guard lock(q->mutex);
        // Stops at the limit: with 9998 messages queued and a count of 5, two go in and 2 is
        // returned.
        while (queued < count && q->messages.size() < VX_QUEUE_LIMIT)
            q->messages.push_back(messages[queued++]);
    }
    // One wake-up covers the whole batch. notify_one is enough because only the owning thread
    // waits on its queue.
    if (queued)
        q->ready.notify_one();
    return queued;
}

int VxGetMessage(VxMessage* out) {
    Queue& q = ownQueue();
    std::unique_lock lock(q.mutex);
    q.ready.wait(lock, [&] { return !q.messages.empty(); });
    return deliver(q, lock, out);
}

int VxGetMessageTimeout(VxMessage* out, uint32_t timeoutMs) {
    Queue& q = ownQueue();
    std::unique_lock lock(q.mutex);
    // With its predicate, wait_for returns false only when the time ran out and the queue is still
    // empty. A timeout of 0 checks just once.
    if (!q.ready.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return !q.messages.empty(); }))
        return -1;
    return deliver(q, lock, out);
}

int VxPeekMessage(VxMessage* out, int remove) {
    Queue& q = ownQueue();
    std::lock_guard lock(q.mutex);
    if (q.messages.empty())
        return 0;
    *out = q.messages.front();
    if (remove)
        q.messages.pop_front();
    return 1;
}

void VxPostQuitMessage(int exitCode) {
    // The queue is made first, so the post to the thread's own id finds an entry.
    ownQueue();
    VxPostThreadMessage(self.id, VX_WM_QUIT, static_cast<uintptr_t>(exitCode), 0);
}

} // extern "C"
