/*
 * Tests SilenceFilter, which is fed one block through SetBlock and drained with Next until it
 * returns false; each step names zeros to emit by length, a span of the block's data, or a request
 * to call again. Silence before the first sound is dropped and counted by SkippedFrames. Silence
 * after sound is held back, counted by HeldBackFrames, and emitted as zeros only once more sound
 * follows, so trailing silence is never written. A frame is silent when both channels are within
 * ±64, or exactly zero with threshold mode off.
 */
#include <gtest/gtest.h>
#include <vector>

#include "encode/silence_filter.h"

namespace {

using namespace vx;
using Samples = std::vector<int16_t>;

// Runs one block through the filter and appends what it emits.
void Pass(SilenceFilter& filter, const Samples& block, Samples& out, int* callAgains = nullptr) {
    // SetBlock takes the length in bytes, two per sample.
    filter.SetBlock(block.data(), block.size() * 2);
    int kind = -1;
    const uint8_t* data = nullptr;
    size_t bytes = 0;
    while (filter.Next(kind, data, bytes)) {
        if (kind == SilenceFilter::kEmitZeros) {
            // A zeros step carries only a byte length; its data pointer is not read.
            out.insert(out.end(), bytes / 2, 0);
        } else if (kind == SilenceFilter::kEmitData) {
            const auto* s = reinterpret_cast<const int16_t*>(data);
            out.insert(out.end(), s, s + bytes / 2);
        } else {
            ASSERT_EQ(kind, SilenceFilter::kCallAgain);
            if (callAgains)
                ++*callAgains;
        }
    }
}

Samples Frames(size_t n, int16_t l, int16_t r) {
    Samples s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(l);
        s.push_back(r);
    }
    return s;
}

Samples Join(std::initializer_list<Samples> parts) {
    Samples all;
    for (const Samples& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Trace: 588 silent frames are skipped, and the 20 frames of (0,3) are silent under the threshold,
// making 608; the 200 loud frames come out; the 100 frames of ±30 are held back, with one
// call-again step. Then 50 loud frames release those 100 as zeros, 7 zero frames are held, and
// 1000 frames of (1,1) raise the held count to 1007.
TEST(SilenceFilter, TheWorkedExample) {
    SilenceFilter f;
    f.Reset();
    Samples out;
    Pass(f, Frames(588, 0, 0), out);
    EXPECT_TRUE(out.empty()) << "silence before sound is dropped";
    EXPECT_EQ(f.SkippedFrames(), 588u);

    int again = 0;
    const Samples first = Join({Frames(20, 0, 3), Frames(200, 1000, -1000), Frames(100, 30, -30)});
    Pass(f, first, out, &again);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(f.SkippedFrames(), 608u);
    EXPECT_EQ(out, Frames(200, 1000, -1000));
    EXPECT_EQ(f.HeldBackFrames(), 100u);

    const Samples second = Join({Frames(50, 500, 500), Frames(7, 0, 0)});
    Pass(f, second, out);
    // 100 held-back frames come out as 400 zero bytes, then the sound up to its last frame.
    EXPECT_EQ(out, Join({Frames(200, 1000, -1000), Frames(100, 0, 0), Frames(50, 500, 500)}));
    // Silence at the end of the stream is never emitted.
    Pass(f, Frames(1000, 1, 1), out);
    EXPECT_EQ(out.size(), size_t(350 * 2));
    EXPECT_EQ(f.HeldBackFrames(), 1007u);
}

// ±64 is still silent and 65 is not; -32768 counts as sound.
TEST(SilenceFilter, ThresholdIsInclusive) {
    struct Case {
        int16_t l, r;
        bool silent;
    };
    const Case cases[] = {{64, -64, true}, {-64, 64, true}, {65, 0, false},
                          {0, -65, false}, {0, 0, true},    {-32768, 0, false}};
    for (const Case& c : cases) {
        SilenceFilter f;
        f.Reset();
        Samples out;
        Pass(f, Frames(3, c.l, c.r), out);
        EXPECT_EQ(out.empty(), c.silent) << c.l << "," << c.r;
    }
    // Without threshold mode only exact zeros are silent.
    SilenceFilter f;
    // Reset(false) turns threshold mode off, so the (1,0) frames are sound even though they are
    // tiny.
    f.Reset(false);
    Samples out;
    Pass(f, Join({Frames(3, 0, 0), Frames(2, 1, 0), Frames(4, 0, 0)}), out);
    EXPECT_EQ(out, Frames(2, 1, 0));
}

// A 40-frame block of (10,-10) has one right channel set to 2000; only that frame may come out,
// with at frames skipped before it and 39 - at held after it.
TEST(SilenceFilter, FindsSoundAtEveryPositionOfABlock) {
    // Sound at each frame of a 40-frame block: the walk in steps must find exactly it.
    for (size_t at = 0; at < 40; ++at) {
        Samples block = Frames(40, 10, -10);
        block[2 * at + 1] = 2000;
        SilenceFilter f;
        f.Reset();
        Samples out;
        Pass(f, block, out);
        EXPECT_EQ(out, (Samples{10, 2000})) << at;
        EXPECT_EQ(f.SkippedFrames(), at);
        EXPECT_EQ(f.HeldBackFrames(), 39 - at);
    }
}

// SilenceBlockCount clamps its argument to 0..20; the zero block is 17640 bytes, one tenth of a
// second of 44100 Hz 16-bit stereo.
TEST(SilenceFilter, InsertedSilenceIsBoundedTenths) {
    EXPECT_EQ(SilenceBlockCount(5), 5);
    EXPECT_EQ(SilenceBlockCount(20), 20);
    EXPECT_EQ(SilenceBlockCount(35), 20);
    EXPECT_EQ(SilenceBlockCount(-1), 0);
    const uint8_t* z = SilenceBlock();
    for (size_t i = 0; i < kSilenceBlockBytes; ++i)
        ASSERT_EQ(z[i], 0);
    EXPECT_EQ(kSilenceBlockBytes, 44100u * 4 / 10);
}

} // namespace
