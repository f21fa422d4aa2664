/*
 * Applies a linear fade-in and fade-out to 16-bit stereo PCM, where each frame is 4 bytes. The
 * fade-in is applied in place as each block is fed. The most recent fadeOutFrames frames are held
 * back in a ring buffer so they can be faded out once Finish marks the end. Calls go in this
 * order: Init, then Feed followed by Next until it returns false for each block, then Finish and
 * Next until false. Without a fade-out, Next hands each block through unchanged. A returned
 * pointer points either into the fed block or into output_, which the next ring pop overwrites.
 */
#include "encode/fader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vx {
namespace {

// memcpy reads and writes the two samples without assuming the byte pointer is aligned. The
// product is clamped before truncation: 20000 * 1.7 = 34000 becomes 32767.
inline void ScaleFrame(uint8_t* frame, double gain) {
    for (int i = 0; i < 2; ++i) {
        int16_t s;
        std::memcpy(&s, frame + 2 * i, 2);
        const double v = std::clamp(s * gain, -32768.0, 32767.0);
        s = static_cast<int16_t>(static_cast<int32_t>(v));
        std::memcpy(frame + 2 * i, &s, 2);
    }
}

} // namespace

// Uses 44100 frames per second: 25 tenths gives 25 * 44100 / 10 = 110250 frames. The 64-bit
// product keeps the multiplication from wrapping.
uint32_t FadeFramesFromTenths(uint32_t tenths) {
    return static_cast<uint32_t>(uint64_t(tenths) * 44100 / 10);
}

// Resets every field so one Fader can be reused. The buffers exist only for a fade-out. When
// allocation fails, capacity_ is left at 0 and false is returned.
bool Fader::Init(uint32_t fadeInFrames, uint32_t fadeOutFrames) {
    ring_.reset();
    output_.reset();
    capacity_ = 0;
    readPos_ = writePos_ = fill_ = 0;
    input_ = nullptr;
    inputLeft_ = 0;
    finished_ = false;
    flushed_ = false;
    fadeInLeft_ = fadeInFrames;
    fadeInGain_ = 0;
    // The gain starts at 0 and rises by 1/N per frame. With 4 frames the gains are 0, 0.25, 0.5
    // and 0.75, so full level begins with the first frame after the fade.
    fadeInStep_ = fadeInFrames > 0 ? 1.0 / fadeInFrames : 0;
    if (fadeOutFrames > 0) {
        capacity_ = size_t(fadeOutFrames) * 4;
        ring_.reset(new (std::nothrow) uint8_t[capacity_]);
        output_.reset(new (std::nothrow) uint8_t[capacity_]);
        if (!ring_ || !output_) {
            ring_.reset();
            output_.reset();
            capacity_ = 0;
            return false;
        }
    }
    return true;
}

void Fader::Feed(void* block, size_t bytes) {
    auto* p = static_cast<uint8_t*>(block);
    const size_t frames = bytes / 4;
    // fadeInLeft_ and fadeInGain_ persist between calls, so a fade longer than one block carries
    // on into the next block.
    for (size_t f = 0; f < frames && fadeInLeft_ > 0; ++f, --fadeInLeft_) {
        ScaleFrame(p + 4 * f, fadeInGain_);
        fadeInGain_ += fadeInStep_;
    }
    input_ = p;
    inputLeft_ = bytes;
}

void Fader::Finish() {
    finished_ = true;
}

void Fader::PushRing(const uint8_t* in, size_t bytes) {
    // Copies in two parts when the write wraps. With capacity 16, writePos_ 12 and 8 bytes, 4
    // bytes go at the end and 4 at the start, leaving writePos_ at 4. Callers push no more than
    // capacity_ - fill_ bytes.
    const size_t first = std::min(bytes, capacity_ - writePos_);
    std::memcpy(ring_.get() + writePos_, in, first);
    std::memcpy(ring_.get(), in + first, bytes - first);
    writePos_ = (writePos_ + bytes) % capacity_;
    fill_ += bytes;
}

// Mirror of PushRing: it splits the read at the buffer's end and advances readPos_ modulo
// capacity_.
void Fader::PopRing(uint8_t* out, size_t bytes) {
    const size_t first = std::min(bytes, capacity_ - readPos_);
    std::memcpy(out, ring_.get() + readPos_, first);
    std::memcpy(out + first, ring_.get(), bytes - first);
    readPos_ = (readPos_ + bytes) % capacity_;
    fill_ -= bytes;
}

bool Fader::Next(const uint8_t*& data, size_t& bytes) {
    // With no fade-out ring, the whole remaining input is returned once.
    if (capacity_ == 0) {
        if (inputLeft_ == 0)
            return false;
        data = input_;
        bytes = inputLeft_;
        inputLeft_ = 0;
        return true;
    }
    // Each call returns at most one piece while keeping the newest bytes in the ring. With
    // capacity 16, fill 12 and 10 input bytes, space is 4 and over is 6, so the 6 oldest ring
    // bytes are returned now and the 10 input bytes fit on the next call.
    while (inputLeft_ > 0) {
        const size_t space = capacity_ - fill_;
        if (inputLeft_ <= space) {
            PushRing(input_, inputLeft_);
            input_ += inputLeft_;
            inputLeft_ = 0;
            break;
        }
        const size_t over = inputLeft_ - space;
        if (fill_ > 0) {
            // Make room: the oldest frames can no longer be part of the fade-out.
            const size_t n = std::min(over, fill_);
            PopRing(output_.get(), n);
            data = output_.get();
            bytes = n;
            return true;
        }
        // A block longer than the whole fade-out: its head passes straight through.
        data = input_;
        bytes = over;
        input_ += over;
        inputLeft_ -= over;
        return true;
    }
    // Once the input is drained, nothing more comes out until Finish. The flush happens only once.
    if (!finished_ || flushed_ || fill_ == 0)
        return false;
    flushed_ = true;
    const size_t n = fill_;
    PopRing(output_.get(), n);
    const size_t frames = n / 4;
    // The gain falls from 1.0 by 1/frames: 4 frames get 1, 0.75, 0.5 and 0.25.
    const double step = 1.0 / frames;
    double gain = 1.0;
    for (size_t f = 0; f < frames; ++f) {
        ScaleFrame(output_.get() + 4 * f, gain);
        gain -= step;
    }
    data = output_.get();
    bytes = n;
    return true;
}

} // namespace vx
