/*
 * Implements SilenceFilter's state machine over 16-bit stereo frames of 4 bytes each. Before sound
 * starts, Next drops silent frames and counts them in skipped_. Afterwards, each block's trailing
 * silence is held back as a count and replayed as zeros only when later sound arrives, so silence
 * at the very end is never emitted. Scanning runs 32 frames at a time with branch-free checks,
 * then is refined frame by frame.
 */
#include "encode/silence_filter.h"

#include "encode/vector_clones.h"

#include <algorithm>
#include <cstring>

namespace vx {
namespace {

// Frames tested together before looking for the exact frame.
constexpr size_t kWalkStep = 32;

// Any sound among n frames, without branching per sample.
inline bool AnySound(const int16_t* s, size_t n, bool threshold, int16_t lower, int16_t upper) {
    int sound = 0;
    if (threshold) {
        // s outside lower..upper, as one unsigned comparison.
        const auto width = static_cast<uint16_t>(upper - lower);
        for (size_t i = 0; i < 2 * n; ++i)
            sound |= static_cast<uint16_t>(s[i] - lower) > width;
    } else {
        for (size_t i = 0; i < 2 * n; ++i)
            sound |= s[i] != 0;
    }
    return sound != 0;
}

// Frames of silence from the start, tested a step at a time.
VX_VECTOR_CLONES size_t SilentSteps(const int16_t* s, size_t frames, bool threshold, int16_t lower,
                                    int16_t upper) {
    size_t f = 0;
    // Only whole 32-frame steps are consumed here; the remainder and the exact boundary are left
    // to FirstSound.
    while (f + kWalkStep <= frames && !AnySound(s + 2 * f, kWalkStep, threshold, lower, upper))
        f += kWalkStep;
    return f;
}

// Frames of silence at the end, tested a step at a time.
VX_VECTOR_CLONES size_t SilentStepsAtEnd(const int16_t* s, size_t frames, bool threshold,
                                         int16_t lower, int16_t upper) {
    size_t end = frames;
    // Stops at the last step that holds sound, or when fewer than 32 frames remain before end.
    while (end >= kWalkStep &&
           !AnySound(s + 2 * (end - kWalkStep), kWalkStep, threshold, lower, upper))
        end -= kWalkStep;
    return frames - end;
}

} // namespace

void SilenceFilter::Reset(bool thresholdMode) {
    thresholdMode_ = thresholdMode;
    soundStarted_ = false;
    skipped_ = 0;
    heldBack_ = 0;
    next_ = nullptr;
    left_ = 0;
}

void SilenceFilter::SetBlock(const void* data, size_t bytes) {
    next_ = static_cast<const uint8_t*>(data);
    left_ = bytes & ~size_t(3);
}

bool SilenceFilter::IsSilent(const uint8_t* frame) const {
    int16_t l, r;
    std::memcpy(&l, frame, 2);
    std::memcpy(&r, frame + 2, 2);
    if (thresholdMode_)
        return l >= lower_ && l <= upper_ && r >= lower_ && r <= upper_;
    return l == 0 && r == 0;
}

size_t SilenceFilter::FirstSound(const uint8_t* p, size_t frames) const {
    size_t f =
        SilentSteps(reinterpret_cast<const int16_t*>(p), frames, thresholdMode_, lower_, upper_);
    // Refines the step position frame by frame. It ends inside the step that stopped the walk, or
    // runs through a silent tail shorter than one step.
    while (f < frames && IsSilent(p + 4 * f))
        ++f;
    return f;
}

size_t SilenceFilter::TrailingSilence(const uint8_t* p, size_t frames) const {
    size_t end = frames - SilentStepsAtEnd(reinterpret_cast<const int16_t*>(p), frames,
                                           thresholdMode_, lower_, upper_);
    // Walks back over single silent frames below the step boundary, which covers a head shorter
    // than one step too.
    while (end > 0 && IsSilent(p + 4 * (end - 1)))
        --end;
    return frames - end;
}

bool SilenceFilter::Next(int& kind, const uint8_t*& data, size_t& bytes) {
    if (left_ == 0)
        return false;
    const size_t frames = left_ / 4;
    if (!soundStarted_) {
        const size_t silent = FirstSound(next_, frames);
        next_ += 4 * silent;
        left_ -= 4 * silent;
        // Dropped frames accumulate across blocks until the first sound.
        skipped_ += static_cast<uint32_t>(silent);
        if (left_ == 0)
            return false;
        // The first call on a block with sound only advances past its leading silence and returns
        // kCallAgain. The next call treats the rest as a block after sound has started.
        soundStarted_ = true;
        kind = kCallAgain;
        data = nullptr;
        bytes = 0;
        return true;
    }
    const size_t silent = TrailingSilence(next_, frames);
    // A fully silent block after sound adds its frames to the held-back count and emits nothing.
    if (silent == frames) {
        heldBack_ += static_cast<uint32_t>(frames);
        left_ = 0;
        return false;
    }
    // Silence held back from earlier blocks is emitted as zeros before this block's data. The
    // block stays current, so the next call emits the data. Example: 10 held frames give
    // kEmitZeros with 40 bytes.
    if (heldBack_ > 0) {
        kind = kEmitZeros;
        data = nullptr;
        bytes = size_t(heldBack_) * 4;
        heldBack_ = 0;
        return true;
    }
    // The block's own trailing silence becomes the new held-back count, emitted only if later
    // sound follows. The data ends at the last frame with sound.
    heldBack_ = static_cast<uint32_t>(silent);
    kind = kEmitData;
    data = next_;
    bytes = left_ - 4 * silent;
    left_ = 0;
    return true;
}

int SilenceBlockCount(int tenths) {
    // Negative tenths give 0 blocks.
    return std::clamp(tenths, 0, kMaxSilenceTenths);
}

const uint8_t* SilenceBlock() {
    static const uint8_t zeros[kSilenceBlockBytes] = {};
    return zeros;
}

} // namespace vx
