#pragma once
// Linear fade-in and fade-out over a PCM stream fed block by block. The fade-in scales the
// first frames as they arrive; the fade-out holds back the most recent frames in a ring,
// because the end of the stream is only known at Finish.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx {

class Fader {
public:
    // False when the fade-out buffers cannot be allocated.
    bool Init(uint32_t fadeInFrames, uint32_t fadeOutFrames);
    // Fades in what it must of the block (in place); the block becomes the current input
    // and must stay valid until Next returns false.
    void Feed(void* block, size_t bytes);
    // No more input: the held-back frames are released, faded out, by the next Next calls.
    void Finish();
    // The next piece of output; false when there is none until more is fed.
    bool Next(const uint8_t*& data, size_t& bytes);

private:
    void PopRing(uint8_t* out, size_t bytes);
    void PushRing(const uint8_t* in, size_t bytes);

    uint32_t fadeInLeft_ = 0;
    double fadeInStep_ = 0;
    double fadeInGain_ = 0;
    size_t capacity_ = 0; // fade-out frames * 4
    std::unique_ptr<uint8_t[]> ring_;
    size_t readPos_ = 0;
    size_t writePos_ = 0;
    size_t fill_ = 0;
    std::unique_ptr<uint8_t[]> output_;
    uint8_t* input_ = nullptr;
    size_t inputLeft_ = 0;
    bool finished_ = false;
    bool flushed_ = false;
};

// Frames of a fade given in tenths of a second.
uint32_t FadeFramesFromTenths(uint32_t tenths);

} // namespace vx
