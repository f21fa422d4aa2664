// The stream's tail in its ring: the newest bytes by their stream positions, also where
// they wrap around the end of the ring.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "cd/stream_tail.h"

namespace vx {
namespace {

std::vector<uint8_t> counting(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

TEST(StreamTail, KeepsTheNewestBytesByTheirPositionsAcrossTheSeam) {
    StreamTail tail(10);
    tail.Restart(1000);
    const std::vector<uint8_t> a = counting(7, 1), b = counting(6, 50);
    tail.Append(a.data(), a.size()); // 1000..1006
    tail.Append(b.data(), b.size()); // 1007..1012; 1000..1002 drop out
    EXPECT_EQ(tail.Start(), 1003u);
    EXPECT_EQ(tail.End(), 1013u);
    const std::vector<uint8_t> newest = {4, 5, 6, 7, 50, 51, 52, 53, 54, 55};
    EXPECT_TRUE(tail.Equals(1003, newest.data(), newest.size()));
    EXPECT_TRUE(tail.Equals(1005, newest.data() + 2, 5)); // a stretch across the seam
    const std::vector<uint8_t> wrong = {6, 7, 50, 51, 53};
    EXPECT_FALSE(tail.Equals(1005, wrong.data(), wrong.size()));

    // More than the ring holds in one go: only its end stays.
    const std::vector<uint8_t> c = counting(25, 100);
    tail.Append(c.data(), c.size());
    EXPECT_EQ(tail.Start(), 1028u);
    EXPECT_EQ(tail.End(), 1038u);
    EXPECT_TRUE(tail.Equals(1028, c.data() + 15, 10));

    tail.Restart(0);
    EXPECT_EQ(tail.Start(), 0u);
    EXPECT_EQ(tail.End(), 0u);
}

TEST(StreamTail, FindsTheLastNonZeroByteBeforeAPosition) {
    StreamTail tail(8);
    tail.Restart(5);
    const std::vector<uint8_t> data = {0, 9, 0, 0, 0, 0, 7, 0, 0, 0, 0}; // 5..15
    tail.Append(data.data(), data.size());                               // keeps 8..15
    uint64_t at = 0;
    ASSERT_TRUE(tail.LastNonZero(tail.Start(), tail.End(), at));
    EXPECT_EQ(at, 11u);
    EXPECT_FALSE(tail.LastNonZero(12, 16, at)) << "zeros only";
    EXPECT_FALSE(tail.LastNonZero(tail.Start(), 11, at)) << "the 9 at 6 has dropped out";
    const std::vector<uint8_t> more = {0, 3, 0};
    tail.Append(more.data(), more.size()); // 16..18, across the seam
    ASSERT_TRUE(tail.LastNonZero(tail.Start(), tail.End(), at));
    EXPECT_EQ(at, 17u);
    ASSERT_TRUE(tail.LastNonZero(tail.Start(), 17, at));
    EXPECT_EQ(at, 11u);
}

} // namespace
} // namespace vx
