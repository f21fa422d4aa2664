/*
 * These tests cover events and thread handles waited on through VxWaitForHandle. With a first
 * argument of 0, an event releases one wait per set. With 1 and 1, it starts set and stays set
 * until reset. A closed handle never blocks a wait, and its value is not reused by the next event.
 * A thread handle becomes signalled only once its entry function has returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/wait_handles.h"

namespace {

TEST(WaitHandles, AutoResetEventReleasesOneWaitThenTurnsOff) {
    const VxHandle e = VxCreateEvent(0, 0);
    // Waiting 10 ms before any set times out. A wait of 0 then polls without blocking.
    EXPECT_EQ(VxWaitForHandle(e, 10), VX_WAIT_TIMEOUT);
    EXPECT_EQ(VxSetEvent(e), 1);
    EXPECT_EQ(VxWaitForHandle(e, 0), VX_WAIT_SIGNALLED);
    EXPECT_EQ(VxWaitForHandle(e, 10), VX_WAIT_TIMEOUT);
    VxCloseEvent(e);
}

TEST(WaitHandles, ManualEventStaysSetUntilReset) {
    const VxHandle e = VxCreateEvent(1, 1);
    EXPECT_EQ(VxWaitForHandle(e, 0), VX_WAIT_SIGNALLED);
    EXPECT_EQ(VxWaitForHandle(e, 0), VX_WAIT_SIGNALLED);
    EXPECT_EQ(VxResetEvent(e), 1);
    EXPECT_EQ(VxWaitForHandle(e, 10), VX_WAIT_TIMEOUT);
    VxCloseEvent(e);
}

TEST(WaitHandles, ClosedEventIsHarmlessAndNeverReused) {
    const VxHandle e = VxCreateEvent(0, 0);
    VxCloseEvent(e);
    EXPECT_EQ(VxSetEvent(e), 0);
    // Once closed, the handle refuses a set but reports signalled even to an infinite wait, so no
    // waiter hangs on it.
    EXPECT_EQ(VxWaitForHandle(e, VX_INFINITE), VX_WAIT_SIGNALLED);
    const VxHandle f = VxCreateEvent(0, 0);
    EXPECT_NE(f, e);
    EXPECT_EQ(VxWaitForHandle(f, 10), VX_WAIT_TIMEOUT);
    VxCloseEvent(f);
}

TEST(WaitHandles, ThreadHandleIsSignalledOnlyAfterEntryReturns) {
    // The entry is a lambda with no captures and receives nullptr, so its flags must be statics.
    // Resetting them lets the test run more than once.
    static std::atomic<bool> release{false};
    static std::atomic<bool> finished{false};
    release = false;
    finished = false;
    const VxHandle t = VxCreateThread(
        [](void*) {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            finished = true;
        },
        nullptr);
    ASSERT_NE(t, 0u);
    // The entry is still spinning, so a 30 ms wait must time out.
    EXPECT_EQ(VxWaitForHandle(t, 30), VX_WAIT_TIMEOUT);
    release = true;
    EXPECT_EQ(VxWaitForHandle(t, VX_INFINITE), VX_WAIT_SIGNALLED);
    EXPECT_TRUE(finished);
    // Retired by then or soon: waiting again never blocks.
    EXPECT_EQ(VxWaitForHandle(t, VX_INFINITE), VX_WAIT_SIGNALLED);
}

TEST(WaitHandles, EventWakesAWaiterOnAnotherThread) {
    const VxHandle e = VxCreateEvent(0, 0);
    // The set comes from another thread 20 ms later. The 5000 ms wait must wake on it rather than
    // time out.
    std::thread setter([e] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        VxSetEvent(e);
    });
    EXPECT_EQ(VxWaitForHandle(e, 5000), VX_WAIT_SIGNALLED);
    setter.join();
    VxCloseEvent(e);
}

} // namespace
