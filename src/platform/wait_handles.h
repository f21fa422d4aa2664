#pragma once
// Events and thread handles as numbers, for records that cross into the run-time
// libraries (a decoder's block record carries one of each). A handle is never reused, so
// a stale one is harmless: setting it does nothing and waiting on it returns at once.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef VX_EXPORT
#define VX_EXPORT __attribute__((visibility("default")))
#endif

typedef uintptr_t VxHandle; // 0 is no handle

#define VX_INFINITE 0xFFFFFFFFu
#define VX_WAIT_SIGNALLED 0
#define VX_WAIT_TIMEOUT 1

// An auto-reset event releases one waiter and turns itself off; a manual one stays set.
VX_EXPORT VxHandle VxCreateEvent(int manualReset, int initiallySet);
// Returns 1, or 0 for a handle that is not an open event.
VX_EXPORT int VxSetEvent(VxHandle event);
VX_EXPORT int VxResetEvent(VxHandle event);
VX_EXPORT void VxCloseEvent(VxHandle event);

// Runs entry(argument) on a new thread. The handle is signalled when entry has returned
// and then retires by itself, so nobody closes it; 0 when no thread could be started.
// The thread's last instructions are in this library, not in entry's, so a library whose
// threads have all been waited for can be unloaded.
VX_EXPORT VxHandle VxCreateThread(void (*entry)(void*), void* argument);

// Waits until the event is set or the thread has ended. A handle that is unknown (retired
// or never issued) counts as signalled.
VX_EXPORT int VxWaitForHandle(VxHandle handle, uint32_t timeoutMs);

#ifdef __cplusplus
}
#endif
