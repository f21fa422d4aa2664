/*
 * These tests cover per-thread message queues. A thread has no queue until VxEnsureMessageQueue,
 * or a first VxPeekMessage, creates one. Posting returns 0 when the target has no queue, has ended
 * or is unknown. Messages arrive in the order they were posted, with both parameters intact. Each
 * queue holds at most VX_QUEUE_LIMIT messages, and a batch post stops at that limit. A queue
 * disappears with its thread.
 */
#include <gtest/gtest.h>
#include <thread>

#include "platform/thread_messages.h"

namespace {

// The thread has ended and never made a queue, so a post to its id is refused. A made-up id is
// refused the same way.
TEST(ThreadMessages, PostingToAThreadWithoutQueueFails) {
    uint32_t id = 0;
    std::thread t([&] { id = VxGetCurrentThreadId(); });
    t.join();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(VxPostThreadMessage(id, VX_WM_APP, 1, 2), 0);
    EXPECT_EQ(VxPostThreadMessage(0xFFFFFFF0u, VX_WM_APP, 1, 2), 0);
}

TEST(ThreadMessages, WorkerPostsAndConsumerReceivesInOrder) {
    // The consumer creates its queue before the producer starts. Without that, the producer's
    // first posts could find no queue and return 0.
    VxEnsureMessageQueue();
    const uint32_t consumer = VxGetCurrentThreadId();
    std::thread producer([&] {
        for (uintptr_t i = 0; i < 100; ++i)
            ASSERT_EQ(VxPostThreadMessage(consumer, VX_WM_APP, i, -static_cast<intptr_t>(i)), 1);
    });
    for (uintptr_t i = 0; i < 100; ++i) {
        VxMessage m{};
        ASSERT_EQ(VxGetMessage(&m), 1);
        EXPECT_EQ(m.message, VX_WM_APP);
        // Checking wParam i and lParam -i proves that all 100 messages arrive in order and that
        // neither parameter is altered.
        EXPECT_EQ(m.wParam, i);
        EXPECT_EQ(m.lParam, -static_cast<intptr_t>(i));
    }
    producer.join();
}

TEST(ThreadMessages, PeekWithAndWithoutRemoval) {
    std::thread([] {
        VxMessage m{};
        EXPECT_EQ(VxPeekMessage(&m, 1), 0); // creates the queue, nothing waiting
        ASSERT_EQ(VxPostThreadMessage(VxGetCurrentThreadId(), VX_WM_APP + 3, 7, 8), 1);
        // A flag of 0 returns the message but leaves it queued. The next peek with flag 1 takes it
        // out.
        EXPECT_EQ(VxPeekMessage(&m, 0), 1);
        EXPECT_EQ(m.message, VX_WM_APP + 3);
        EXPECT_EQ(VxPeekMessage(&m, 1), 1); // still there after the first peek
        EXPECT_EQ(VxPeekMessage(&m, 1), 0);
    }).join();
}

TEST(ThreadMessages, QuitEndsTheLoopAndTimeoutReturnsMinusOne) {
    std::thread([] {
        VxMessage m{};
        // Nothing is queued, so the 10 ms wait returns -1.
        EXPECT_EQ(VxGetMessageTimeout(&m, 10), -1);
        VxPostThreadMessage(VxGetCurrentThreadId(), VX_WM_APP, 0, 0);
        VxPostQuitMessage(5);
        // The quit is queued behind the earlier message, so that message arrives first. Then
        // VxGetMessage returns 0 with VX_WM_QUIT and the code 5 in wParam.
        EXPECT_EQ(VxGetMessage(&m), 1);
        EXPECT_EQ(VxGetMessage(&m), 0);
        EXPECT_EQ(m.message, VX_WM_QUIT);
        EXPECT_EQ(m.wParam, 5u);
    }).join();
}

TEST(ThreadMessages, FullQueueRefusesFurtherPosts) {
    std::thread([] {
        VxEnsureMessageQueue();
        const uint32_t self = VxGetCurrentThreadId();
        for (unsigned i = 0; i < VX_QUEUE_LIMIT; ++i)
            ASSERT_EQ(VxPostThreadMessage(self, VX_WM_APP, i, 0), 1);
        // When the queue is full, a post is refused rather than replacing a message. Taking one
        // message frees one slot, and the message taken is the first one posted, with wParam 0.
        EXPECT_EQ(VxPostThreadMessage(self, VX_WM_APP, 0, 0), 0);
        VxMessage m{};
        EXPECT_EQ(VxGetMessage(&m), 1);
        EXPECT_EQ(m.wParam, 0u);
        EXPECT_EQ(VxPostThreadMessage(self, VX_WM_APP, 0, 0), 1);
    }).join();
}

TEST(ThreadMessages, ABatchArrivesInOrderAndStopsWhereTheQueueIsFull) {
    std::thread([] {
        VxEnsureMessageQueue();
        const uint32_t self = VxGetCurrentThreadId();
        // This leaves exactly two free slots for the three-message batch.
        for (unsigned i = 0; i < VX_QUEUE_LIMIT - 2; ++i)
            ASSERT_EQ(VxPostThreadMessage(self, VX_WM_APP, 0, 0), 1);
        const VxMessage batch[] = {
            {VX_WM_APP + 1, 10, -1}, {VX_WM_APP + 2, 11, -2}, {VX_WM_APP + 3, 12, -3}};
        // The batch stops at the limit. The return value counts only the messages queued, so it is
        // 2, and the third is dropped.
        EXPECT_EQ(VxPostThreadMessages(self, batch, 3), 2u);
        VxMessage m{};
        for (unsigned i = 0; i < VX_QUEUE_LIMIT - 2; ++i)
            ASSERT_EQ(VxGetMessage(&m), 1);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(VxGetMessage(&m), 1);
            EXPECT_EQ(m.message, batch[i].message);
            EXPECT_EQ(m.wParam, batch[i].wParam);
            EXPECT_EQ(m.lParam, batch[i].lParam);
        }
        EXPECT_EQ(VxPeekMessage(&m, 0), 0) << "the third did not fit";
    }).join();
    uint32_t gone = 0;
    std::thread([&] { gone = VxGetCurrentThreadId(); }).join();
    const VxMessage one{VX_WM_APP, 0, 0};
    // A batch sent to a thread that has ended queues nothing.
    EXPECT_EQ(VxPostThreadMessages(gone, &one, 1), 0u);
}

TEST(ThreadMessages, QueueGoesAwayWithItsThread) {
    uint32_t id = 0;
    int hadNone = -1, had = -1;
    std::thread([&] {
        id = VxGetCurrentThreadId();
        hadNone = VxThreadHasQueue(id);
        VxEnsureMessageQueue();
        had = VxThreadHasQueue(id);
    }).join();
    EXPECT_EQ(hadNone, 0);
    EXPECT_EQ(had, 1);
    // After the join, the thread's queue is gone and posts to its id fail.
    EXPECT_EQ(VxThreadHasQueue(id), 0);
    EXPECT_EQ(VxPostThreadMessage(id, VX_WM_APP, 0, 0), 0);
}

} // namespace
