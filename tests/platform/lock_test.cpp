/*
 * Checks that CLock can be taken again by its holder while other threads wait until every Lock is
 * undone. Also checks that CEvent stays set in manual mode, but in auto mode lets one waiter
 * through and clears itself.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "platform/lock.h"

using namespace std::chrono_literals;

namespace {

TEST(CLock, HolderMayTakeItAgainOthersWait) {
    vx::CLock lock;
    lock.Lock();
    lock.Lock(); // the holder may re-enter
    std::atomic<bool> other{false};
    std::thread t([&] {
        // CLock is used with std::lock_guard here, so it also offers lowercase lock and unlock.
        std::lock_guard g(lock);
        other = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(other);
    lock.Unlock();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(other); // still held once
    lock.Unlock();
    t.join();
    EXPECT_TRUE(other);
}

TEST(CEvent, ManualResetStaysSetUntilReset) {
    vx::CEvent e(vx::CEvent::Reset::Manual);
    EXPECT_FALSE(e.WaitFor(5ms));
    e.Set();
    EXPECT_TRUE(e.WaitFor(0ms));
    EXPECT_TRUE(e.WaitFor(0ms));
    e.ResetEvent();
    EXPECT_FALSE(e.WaitFor(5ms));
}

TEST(CEvent, AutoResetReleasesOneWaiter) {
    vx::CEvent e(vx::CEvent::Reset::Auto);
    std::atomic<int> woken{0};
    std::thread a([&] {
        if (e.WaitFor(300ms))
            ++woken;
    });
    std::thread b([&] {
        if (e.WaitFor(300ms))
            ++woken;
    });
    // Both threads are given time to start waiting before the single Set.
    std::this_thread::sleep_for(30ms);
    e.Set();
    a.join();
    b.join();
    EXPECT_EQ(woken, 1);
    EXPECT_FALSE(e.IsSet());
}

} // namespace
