// The lane between the reader and an encoder: order, the memory bound, failures, aborts.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "rip/block_pool.h"
#include "rip/encode_lane.h"

namespace {

using namespace vx;
using namespace std::chrono_literals;

constexpr size_t kBlock = 8192;
constexpr uint32_t kAborted = 2;

struct Recorder {
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<uint32_t> finishes;
    void add(int i) {
        std::lock_guard lock(mutex);
        ran.push_back(i);
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return ran.size();
    }
};

// A slow encoder holds the pusher back to the budget; every block arrives, in order, with
// the bytes it was pushed with.
TEST(EncodeLane, SlowWorkHoldsThePusherBackAndKeepsEveryBlockInOrder) {
    LaneWorkers workers;
    QueueBudget budget(4 * kBlock);
    std::atomic<bool> abort{false};
    Recorder rec;
    std::atomic<size_t> corrupt{0};
    EncodeLane lane(workers, budget, abort, kAborted,
                    [&](uint32_t s) { rec.finishes.push_back(s); });
    size_t mostAhead = 0;
    const int blocks = 120;
    for (int i = 0; i < blocks; ++i) {
        std::vector<uint8_t> data(kBlock, uint8_t(i));
        ASSERT_TRUE(lane.Push(
            [&rec, &corrupt, i, data = std::move(data)] {
                std::this_thread::sleep_for(300us);
                for (uint8_t b : data)
                    if (b != uint8_t(i))
                        ++corrupt;
                rec.add(i);
                return 0u;
            },
            kBlock));
        mostAhead = std::max(mostAhead, size_t(i + 1) - rec.count());
    }
    lane.Close();
    lane.Join();
    std::vector<int> expected(blocks);
    for (int i = 0; i < blocks; ++i)
        expected[i] = i;
    EXPECT_EQ(rec.ran, expected);
    EXPECT_EQ(corrupt.load(), 0u);
    EXPECT_EQ(rec.finishes, std::vector<uint32_t>{0});
    EXPECT_LE(budget.Peak(), 4 * kBlock);
    // Queued plus the one being encoded: never more than the budget allows.
    EXPECT_LE(mostAhead, 5u);
}

// A lane asleep is woken only once enough audio waits; less than that must still be encoded
// soon, while the reader goes on (a slow drive), and at once when the input ends.
TEST(EncodeLane, AudioBelowTheWakeAmountIsStillEncodedWhileTheReaderWaits) {
    LaneWorkers workers;
    QueueBudget budget(64 * kBlock);
    ASSERT_GT(budget.WakeBytes(), kBlock);
    std::atomic<bool> abort{false};
    Recorder rec;
    EncodeLane lane(workers, budget, abort, kAborted, [](uint32_t) {});
    std::this_thread::sleep_for(30ms); // the lane is asleep
    ASSERT_TRUE(lane.Push(
        [&rec] {
            rec.add(1);
            return 0u;
        },
        kBlock));
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (rec.count() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(rec.count(), 1u) << "a lone block waited for company";

    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(lane.Push(
        [&rec] {
            rec.add(2);
            return 0u;
        },
        kBlock));
    lane.Close();
    lane.Join();
    EXPECT_EQ(rec.ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(budget.Peak(), kBlock);
}

// The copies handed to the encoders: exact bytes, buffers used again, and no more kept than
// allowed.
TEST(BlockPool, CopiesAreExactAndBuffersComeBackUpToTheLimit) {
    BlockPool pool(3 * kBlock);
    std::vector<uint8_t> source(kBlock);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 7);
    std::vector<uint8_t> a = pool.Copy(source.data(), source.size());
    EXPECT_EQ(a, source);
    const uint8_t* reused = a.data();
    pool.Give(std::move(a));
    std::vector<uint8_t> b = pool.Copy(source.data(), 100);
    EXPECT_EQ(b.data(), reused);
    EXPECT_EQ(b, std::vector<uint8_t>(source.begin(), source.begin() + 100));

    // Five buffers given back, room for three: the rest are freed.
    std::vector<std::vector<uint8_t>> many;
    for (int i = 0; i < 5; ++i)
        many.push_back(pool.Copy(source.data(), source.size()));
    for (auto& m : many)
        pool.Give(std::move(m));
    EXPECT_EQ(pool.KeptBytes(), 3 * kBlock);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pool.Copy(source.data(), source.size()), source);
    EXPECT_EQ(pool.KeptBytes(), 0u);
}

// A failing step ends the work with its status: nothing after it runs, no more work is
// taken, and Fail only counts after what was queued before it.
TEST(EncodeLane, TheFirstFailureEndsTheWork) {
    struct Case {
        const char* name;
        int failAt;          // step that returns 7, or -1
        bool failAfterSteps; // Fail(9) after the steps
        std::vector<int> ran;
        uint32_t status;
    };
    const Case cases[] = {
        {"step fails", 2, false, {0, 1, 2}, 7},
        {"fail queued after the steps", -1, true, {0, 1, 2, 3, 4}, 9},
        {"nothing fails", -1, false, {0, 1, 2, 3, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaneWorkers workers;
        QueueBudget budget(1 << 20);
        std::atomic<bool> abort{false};
        Recorder rec;
        std::atomic<bool> release{false};
        EncodeLane lane(workers, budget, abort, kAborted,
                        [&](uint32_t s) { rec.finishes.push_back(s); });
        // Held until everything is queued, so the failure meets a full queue.
        lane.Push([&] {
            while (!release.load())
                std::this_thread::sleep_for(1ms);
            rec.add(0);
            return c.failAt == 0 ? 7u : 0u;
        });
        for (int i = 1; i < 5; ++i)
            lane.Push(
                [&rec, &c, i] {
                    rec.add(i);
                    return c.failAt == i ? 7u : 0u;
                },
                kBlock);
        if (c.failAfterSteps)
            lane.Fail(9);
        release = true;
        lane.Close();
        lane.Join();
        EXPECT_EQ(rec.ran, c.ran);
        EXPECT_EQ(rec.finishes, std::vector<uint32_t>{c.status});
        EXPECT_EQ(lane.Status(), c.status);
        EXPECT_FALSE(lane.Push([] { return 0u; }));
        // Everything queued was given back.
        std::atomic<bool> no{false};
        EXPECT_TRUE(budget.Acquire(1 << 20, no));
    }
}

// An abort with a full queue: the pusher waiting for room gives up, the queued work never
// runs, the budget is given back, and the lane ends with the abort status at once.
TEST(EncodeLane, AnAbortWithAFullQueueDropsTheQueuedWork) {
    LaneWorkers workers;
    QueueBudget budget(4 * kBlock);
    std::atomic<bool> abort{false};
    Recorder rec;
    EncodeLane lane(workers, budget, abort, kAborted,
                    [&](uint32_t s) { rec.finishes.push_back(s); });
    std::atomic<int> pushed{0};
    std::atomic<bool> refused{false};
    std::thread pusher([&] {
        for (int i = 0; i < 1000; ++i) {
            if (!lane.Push(
                    [&rec, i] {
                        std::this_thread::sleep_for(5ms);
                        rec.add(i);
                        return 0u;
                    },
                    kBlock)) {
                refused = true;
                return;
            }
            ++pushed;
        }
    });
    while (pushed.load() < 5)
        std::this_thread::sleep_for(1ms);
    const auto abortedAt = std::chrono::steady_clock::now();
    abort = true;
    pusher.join();
    lane.Join(); // ends without Close: the abort is enough
    EXPECT_LT(std::chrono::steady_clock::now() - abortedAt, 2s);
    EXPECT_TRUE(refused.load());
    EXPECT_LT(rec.count(), 20u);
    EXPECT_EQ(rec.finishes, std::vector<uint32_t>{kAborted});
    std::atomic<bool> no{false};
    EXPECT_TRUE(budget.Acquire(4 * kBlock, no));
}

} // namespace

namespace {

// Work that waits for later work still gets a thread; work after work reuses one.
TEST(LaneWorkers, WorkNeverWaitsForAThreadAndThreadsAreReused) {
    vx::LaneWorkers workers;
    std::atomic<bool> second{false};
    std::atomic<bool> firstDone{false};
    workers.Run([&] {
        while (!second.load())
            std::this_thread::sleep_for(1ms);
        firstDone = true;
    });
    workers.Run([&] { second = true; });
    for (int i = 0; i < 2000 && !firstDone.load(); ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(firstDone.load());
    const size_t threads = workers.Threads();
    EXPECT_EQ(threads, 2u);
    for (int i = 0; i < 5; ++i) {
        std::atomic<bool> done{false};
        workers.Run([&] { done = true; });
        while (!done.load())
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(2ms); // back to waiting
    }
    EXPECT_EQ(workers.Threads(), threads);
}

} // namespace
