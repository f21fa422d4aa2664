/*
 * Maps numeric handles to shared Waitable records; events and threads use the same kind of record,
 * a flag with a mutex and a condition variable. Handles come from a counter that only grows, so a
 * retired handle is not issued again while the counter does not wrap. Setting and waiting look the
 * handle up, then work on the record outside the table lock.
 */
#include "platform/wait_handles.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

struct Waitable {
    std::mutex mutex;
    std::condition_variable changed;
    bool set = false;
    bool autoReset = false;
};

// Waiters keep their Waitable alive after its entry is gone.
struct Table {
    std::mutex mutex;
    std::unordered_map<VxHandle, std::shared_ptr<Waitable>> entries;
};

Table& table() {
    static Table* instance = new Table; // never destroyed: detached threads retire at exit
    return *instance;
}

std::atomic<VxHandle> nextHandle{0x10000};

VxHandle enter(std::shared_ptr<Waitable> w) {
    const VxHandle h = nextHandle.fetch_add(1);
    std::lock_guard lock(table().mutex);
    table().entries.emplace(h, std::move(w));
    return h;
}

std::shared_ptr<Waitable> find(VxHandle h) {
    std::lock_guard lock(table().mutex);
    auto it = table().entries.find(h);
    return it == table().entries.end() ? nullptr : it->second;
}

void signal(Waitable& w) {
    {
        std::lock_guard lock(w.mutex);
        w.set = true;
    }
    // An auto-reset event wakes one waiter, which clears the flag itself in VxWaitForHandle. A
    // manual event wakes all waiters and stays set.
    if (w.autoReset)
        w.changed.notify_one();
    else
        w.changed.notify_all();
}

void retire(VxHandle h) {
    std::lock_guard lock(table().mutex);
    table().entries.erase(h);
}

} // namespace

extern "C" {

VxHandle VxCreateEvent(int manualReset, int initiallySet) {
    auto w = std::make_shared<Waitable>();
    w->autoReset = !manualReset;
    w->set = initiallySet != 0;
    return enter(std::move(w));
}

int VxSetEvent(VxHandle event) {
    auto w = find(event);
    if (!w)
        return 0;
    signal(*w);
    return 1;
}

int VxResetEvent(VxHandle event) {
    auto w = find(event);
    if (!w)
        return 0;
    std::lock_guard lock(w->mutex);
    w->set = false;
    return 1;
}

void VxCloseEvent(VxHandle event) {
    retire(event);
}

VxHandle VxCreateThread(void (*entry)(void*), void* argument) {
    if (!entry)
        return 0;
    auto w = std::make_shared<Waitable>();
    const VxHandle h = enter(w);
    try {
        // The lambda holds its own shared pointer, so the record outlives the erased entry until
        // the thread has signalled it.
        std::thread([entry, argument, w, h] {
            entry(argument);
            signal(*w);
            retire(h);
        }).detach();
    } catch (...) {
        // std::thread throws when no thread can start; the entry is dropped, and 0 is returned
        // instead of the handle.
        retire(h);
        return 0;
    }
    return h;
}

int VxWaitForHandle(VxHandle handle, uint32_t timeoutMs) {
    auto w = find(handle);
    if (!w)
        return VX_WAIT_SIGNALLED;
    std::unique_lock lock(w->mutex);
    auto isSet = [&] { return w->set; };
    if (timeoutMs == VX_INFINITE)
        w->changed.wait(lock, isSet);
    else if (!w->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet))
        return VX_WAIT_TIMEOUT;
    // The waiter that got through clears an auto-reset event while still holding the lock, so any
    // other waiter keeps waiting.
    if (w->autoReset)
        w->set = false;
    return VX_WAIT_SIGNALLED;
}

} // extern "C"
