/*
 * Tests the vx routines that work on blocks of interleaved 16-bit samples: peak level, a running
 * low/high scan, gain scaling with saturation, channel copy and swap, byte swap and the
 * normalising gains. Each test checks hand-picked edge cases, then a seeded 14112-sample noise
 * block against a plain per-sample formula. The size arguments differ: PeakLevel, SwapChannels and
 * SwapBytes take a byte count, while ScanPeaks, ScaleBlock and CopyChannel take a sample count.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "encode/dsp_blocks.h"

namespace {

using namespace vx;
using Samples = std::vector<int16_t>;

// A fixed seed makes the block the same on every run, and the distribution spans the whole int16
// range, including -32768.
Samples Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-32768, 32767);
    Samples s(n);
    for (auto& v : s)
        v = static_cast<int16_t>(d(rng));
    return s;
}

TEST(DspBlocks, PeakLevelIsTheLargestMagnitude) {
    struct Case {
        Samples s;
        int16_t peak;
    };
    // The -32768 case expects 32767 because that magnitude does not fit in an int16.
    const Case cases[] = {
        {{}, 0},
        {{0, 0, 0, 0}, 0},
        {{100, -200, 150, 3}, 200},
        {{-32768, 0}, 32767},
        {{32767, -32767}, 32767},
        {{-1, -1}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeakLevel(c.s.data(), c.s.size() * 2), c.peak);
    // A trailing odd byte is not a sample.
    const Samples s{10, 0x7000};
    EXPECT_EQ(PeakLevel(s.data(), 3), 10);
    // Long blocks agree with a plain scan, wherever the peak lies.
    Samples noise = Noise(14112, 7);
    // Dividing by 4 keeps the noise within about ±8192, so the -20000 planted at index 9999 is the
    // only possible peak.
    for (auto& v : noise)
        v = static_cast<int16_t>(v / 4);
    noise[9999] = -20000;
    EXPECT_EQ(PeakLevel(noise.data(), noise.size() * 2), 20000);
}

TEST(DspBlocks, ScanPeaksStopsExactlyAtFullScale) {
    Samples s(1000, 0);
    s[10] = -500;
    s[300] = 32767;  // full scale
    // The scan returns once it meets full scale, so this -32768 must leave lo at -500.
    s[301] = -32768; // after the stop: not seen
    int16_t lo = 0, hi = 0;
    EXPECT_TRUE(ScanPeaks(s.data(), s.size(), lo, hi));
    EXPECT_EQ(lo, -500);
    EXPECT_EQ(hi, 32767);

    // Running values carry over blocks; false while full scale is not reached.
    const Samples a{-3, 7, 2}, b{-9, 4, 1, 1};
    lo = hi = 0;
    EXPECT_FALSE(ScanPeaks(a.data(), a.size(), lo, hi));
    EXPECT_FALSE(ScanPeaks(b.data(), b.size(), lo, hi));
    EXPECT_EQ(lo, -9);
    EXPECT_EQ(hi, 7);
    // A zero-length block changes neither running value and still returns false.
    EXPECT_FALSE(ScanPeaks(b.data(), 0, lo, hi));
    Samples c(600, 5);
    c[555] = -32768;
    // Every sample here is 5, which is below the running high of 7, so only lo moves when -32768
    // is reached.
    EXPECT_TRUE(ScanPeaks(c.data(), c.size(), lo, hi));
    EXPECT_EQ(lo, -32768);
}

TEST(DspBlocks, ScaleTruncatesTowardZeroAndHoldsFullScale) {
    Samples s{1000, -1000, 3, -3, 30000, -30000, 32767, -32768};
    Samples f = s;
    ScaleBlock(s.data(), s.size(), 1.5015);
    // 3 * 1.5015 = 4.5045 truncates to 4, and 30000 * 1.5015 = 45045 saturates to 32767.
    EXPECT_EQ(s, (Samples{1501, -1501, 4, -4, 32767, -32768, 32767, -32768}));
    ScaleBlock(f.data(), f.size(), 0.0015f);
    // The float gain gives 32767 * 0.0015 ≈ 49.15, which truncates to 49, and -32768 gives -49.
    EXPECT_EQ(f, (Samples{1, -1, 0, 0, 45, -45, 49, -49}));
    // Gains beyond any product an int32 holds still hold full scale.
    Samples h{1, -1, 0};
    ScaleBlock(h.data(), h.size(), 1e6);
    EXPECT_EQ(h, (Samples{32767, -32768, 0}));
    // Only the samples asked for.
    Samples g{100, 100, 100};
    ScaleBlock(g.data(), 2, 0.5);
    EXPECT_EQ(g, (Samples{50, 50, 100}));
    // A long block agrees with the plain formula everywhere.
    const Samples noise = Noise(14112, 3);
    Samples scaled = noise;
    ScaleBlock(scaled.data(), scaled.size(), 0.73);
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(scaled[i], static_cast<int16_t>(std::trunc(noise[i] * 0.73))) << i;
}

TEST(DspBlocks, ChannelOperations) {
    Samples s{1, 2, 3, 4, 5, 6};
    // With 1, the second sample of each pair is overwritten by the first. With 0, the first is
    // overwritten by the second.
    CopyChannel(s.data(), s.size(), 1);
    EXPECT_EQ(s, (Samples{1, 1, 3, 3, 5, 5}));
    s = {1, 2, 3, 4, 5, 6};
    CopyChannel(s.data(), s.size(), 0);
    EXPECT_EQ(s, (Samples{2, 2, 4, 4, 6, 6}));
    s = {1, 2, 3, 4, 5};
    SwapChannels(s.data(), s.size() * 2);
    EXPECT_EQ(s, (Samples{2, 1, 4, 3, 5})) << "the partial frame stays";
    s = {0x1234, -2, 0x00FF};
    SwapBytes(s.data(), 5);
    // -2 is 0xFFFE, which swaps to 0xFEFF = -257. Five bytes cover only two whole samples, so the
    // third stays as it is.
    EXPECT_EQ(s, (Samples{0x3412, -257, 0x00FF}));

    const Samples noise = Noise(14112, 11);
    Samples swapped = noise;
    // Two swaps must give back the original block, and a third swap is then checked pair by pair.
    SwapChannels(swapped.data(), swapped.size() * 2);
    SwapChannels(swapped.data(), swapped.size() * 2);
    EXPECT_EQ(swapped, noise);
    SwapChannels(swapped.data(), swapped.size() * 2);
    for (size_t i = 0; i < noise.size(); i += 2)
        ASSERT_TRUE(swapped[i] == noise[i + 1] && swapped[i + 1] == noise[i]) << i;
    Samples bytes = noise;
    SwapBytes(bytes.data(), bytes.size() * 2);
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ(uint16_t(bytes[i]), uint16_t(uint16_t(noise[i]) << 8 | uint16_t(noise[i]) >> 8));
}

TEST(DspBlocks, NormaliseGains) {
    // The expected values follow 32767 times the first argument divided by 100, then divided by
    // the peak: 50 against 32767 gives 0.5. A zero peak gives 1.0.
    EXPECT_DOUBLE_EQ(NormalizeGain(100, 16384), 100 * 327.67 / 16384);
    EXPECT_DOUBLE_EQ(NormalizeGain(50, 32767), 0.5);
    EXPECT_DOUBLE_EQ(NormalizeGain(80, 0), 1.0) << "silence stays as it is";

    // The cases imply that a negative low is measured against 32768 and a positive high against
    // 32767. The smaller gain wins: -16384 gives 2.0, 1000 gives 32.767, and -32768 gives 1.0.
    EXPECT_DOUBLE_EQ(NormalizeGainFromRange(100, -16384, 8192), 2.0);
    EXPECT_DOUBLE_EQ(NormalizeGainFromRange(50, -1000, 32767), 0.5);
    EXPECT_DOUBLE_EQ(NormalizeGainFromRange(100, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(NormalizeGainFromRange(100, 0, 1000), 32.767);
    EXPECT_DOUBLE_EQ(NormalizeGainFromRange(100, -32768, 0), 1.0);
}

} // namespace
