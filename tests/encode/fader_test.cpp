/*
 * Tests the Fader, which takes interleaved 16-bit stereo through Feed, hands back processed bytes
 * through repeated Next calls and releases what it still holds after Finish. FadeStream drives
 * that cycle at several block sizes, and each size must give the same samples. The tests check
 * that the output length equals the input length, that the fade-in gain climbs linearly from zero,
 * and that the fade-out ends at 1/frames on the last frame. They also check that Init starts the
 * fader over for reuse.
 */
#include <gtest/gtest.h>
#include <vector>

#include "encode/fader.h"

namespace {

using namespace vx;
using Samples = std::vector<int16_t>;

// The frames are non-silent, and left and right differ in sign and vary slightly, so a scaled
// sample is easy to tell from the input.
Samples Ramp(size_t frames) {
    Samples s;
    for (size_t i = 0; i < frames; ++i) {
        s.push_back(static_cast<int16_t>(10000 + i % 7));
        s.push_back(static_cast<int16_t>(-12000 - i % 5));
    }
    return s;
}

// Feeds the stream in blocks of blockFrames and collects everything the fader returns.
Samples FadeStream(Fader& fader, Samples stream, size_t blockFrames) {
    Samples out;
    auto drain = [&] {
        const uint8_t* data = nullptr;
        size_t bytes = 0;
        // Next is called until it returns false, so every piece the fader has ready is collected
        // before the next Feed.
        while (fader.Next(data, bytes)) {
            const auto* s = reinterpret_cast<const int16_t*>(data);
            out.insert(out.end(), s, s + bytes / 2);
        }
    };
    for (size_t at = 0; at < stream.size(); at += 2 * blockFrames) {
        const size_t n = std::min(2 * blockFrames, stream.size() - at);
        // n counts int16 samples, so n * 2 is the byte count Feed takes.
        fader.Feed(stream.data() + at, n * 2);
        drain();
    }
    // Finish comes after the last Feed, and a final drain collects what the fader had held back,
    // such as the frames the fade-out covers.
    fader.Finish();
    drain();
    return out;
}

int16_t Scaled(int16_t s, double gain) {
    // The product is truncated toward zero through int32, the same conversion the tests expect
    // from the fader.
    return static_cast<int16_t>(static_cast<int32_t>(s * gain));
}

TEST(Fader, FadeInRisesFromZeroOverItsFrames) {
    // One tenth of a second at 44.1 kHz is 4410 frames.
    const uint32_t frames = FadeFramesFromTenths(1);
    EXPECT_EQ(frames, 4410u);
    const Samples in = Ramp(10000);
    for (size_t block : {588u, 10000u, 1000u}) {
        Fader f;
        ASSERT_TRUE(f.Init(frames, 0));
        const Samples out = FadeStream(f, in, block);
        ASSERT_EQ(out.size(), in.size());
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[1], 0);
        double gain = 0;
        // Gain grows by 1/frames per frame, so frame i is scaled by about i/frames, starting from
        // exactly 0.
        for (size_t i = 0; i < frames; ++i, gain += 1.0 / frames) {
            ASSERT_EQ(out[2 * i], Scaled(in[2 * i], gain)) << block << " frame " << i;
            ASSERT_EQ(out[2 * i + 1], Scaled(in[2 * i + 1], gain));
        }
        EXPECT_LT(out[2 * (frames - 1)], in[2 * (frames - 1)]);
        EXPECT_TRUE(std::equal(out.begin() + 2 * frames, out.end(), in.begin() + 2 * frames));
    }
}

TEST(Fader, FadeOutFallsOverTheLastFrames) {
    const Samples in = Ramp(9000);
    const uint32_t frames = 2500;
    // Blocks smaller and larger than the fade-out ring.
    for (size_t block : {588u, 1000u, 2500u, 7000u}) {
        Fader f;
        ASSERT_TRUE(f.Init(0, frames));
        const Samples out = FadeStream(f, in, block);
        ASSERT_EQ(out.size(), in.size()) << block;
        // start is the first fade-out frame: 9000 - 2500 = 6500.
        const size_t start = in.size() / 2 - frames;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2 * start, in.begin())) << block;
        // The first faded frame keeps full gain; the last is at 1/frames of it.
        EXPECT_EQ(out[2 * start], in[2 * start]);
        double gain = 1.0;
        for (size_t i = 0; i < frames; ++i, gain -= 1.0 / frames)
            ASSERT_EQ(out[2 * (start + i) + 1], Scaled(in[2 * (start + i) + 1], gain)) << i;
        // The loop leaves gain one step below the last frame's gain, hence adding 1/frames back.
        EXPECT_EQ(out.back(), Scaled(in.back(), gain + 1.0 / frames));
        EXPECT_GT(out.back(), -10);
    }
}

TEST(Fader, ATrackShorterThanTheFadeOutFadesWhole) {
    const Samples in = Ramp(500);
    Fader f;
    ASSERT_TRUE(f.Init(0, FadeFramesFromTenths(20)));
    const Samples out = FadeStream(f, in, 588);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out[0], in[0]);
    // A 2-second fade-out is longer than the 500 frames, so the whole track fades and frame 250 is
    // at half gain.
    EXPECT_EQ(out[2 * 250], Scaled(in[2 * 250], 0.5));
    EXPECT_EQ(out[998], Scaled(in[998], 1.0 / 500 + 1e-12)); // last frame: gain 1/500
}

TEST(Fader, BothFadesAndReuse) {
    const Samples in = Ramp(3000);
    Fader f;
    ASSERT_TRUE(f.Init(100, 100));
    Samples out = FadeStream(f, in, 588);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2 * 1500], in[2 * 1500]);
    // Init starts over.
    ASSERT_TRUE(f.Init(0, 0));
    out = FadeStream(f, in, 588);
    EXPECT_EQ(out, in);
}

} // namespace
