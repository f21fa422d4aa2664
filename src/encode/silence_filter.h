#pragma once
// Removes silence before the first sound and after the last one of a PCM stream, block by
// block, without holding audio back: trailing silence of a block is only counted, and
// emitted as exact zeros once sound follows.

#include <cstddef>
#include <cstdint>

#include "encode/dsp_option_rules.h"

namespace vx {

class SilenceFilter {
public:
    // What Next asks the caller to do.
    enum Kind {
        kEmitZeros = 0, // emit bytes zero bytes
        kEmitData = 1,  // emit bytes bytes from data
        kCallAgain = 2, // emit nothing, call Next again
    };

    // Threshold mode treats frames within +-64 as silent; without it only exact zeros are.
    void Reset(bool thresholdMode = true);
    // Whole frames only: a partial frame at the end of the block is not passed on.
    void SetBlock(const void* data, size_t bytes);
    // False when the current block has nothing (more) to emit.
    bool Next(int& kind, const uint8_t*& data, size_t& bytes);

    uint32_t SkippedFrames() const { return skipped_; }
    uint32_t HeldBackFrames() const { return heldBack_; }

private:
    bool IsSilent(const uint8_t* frame) const;
    // Index of the first frame in [0, frames) with sound, or frames.
    size_t FirstSound(const uint8_t* p, size_t frames) const;
    // Number of silent frames at the end of [0, frames).
    size_t TrailingSilence(const uint8_t* p, size_t frames) const;

    bool thresholdMode_ = true;
    bool soundStarted_ = false;
    uint32_t skipped_ = 0;
    uint32_t heldBack_ = 0;
    int16_t upper_ = 64;
    int16_t lower_ = -64;
    const uint8_t* next_ = nullptr;
    size_t left_ = 0;
};

// Silence insertion: tenths of a second as blocks of 0.1 s of zeros, at most
// kMaxSilenceTenths of them.
inline constexpr size_t kSilenceBlockBytes = 17640;
int SilenceBlockCount(int tenths);
// kSilenceBlockBytes zero bytes.
const uint8_t* SilenceBlock();

} // namespace vx
