#include "encode/silence_filter.h"

#include <algorithm>
#include <cstring>

namespace vx {
namespace {

// Frames tested together before looking for the exact frame.
constexpr size_t kWalkStep = 16;

inline void Samples(const uint8_t* frame, int16_t& left, int16_t& right) {
    std::memcpy(&left, frame, 2);
    std::memcpy(&right, frame + 2, 2);
}

// Any sound among n frames, without branching per frame.
inline bool AnySound(const uint8_t* p, size_t n, bool threshold, int16_t lower, int16_t upper) {
    bool sound = false;
    for (size_t i = 0; i < 2 * n; ++i) {
        int16_t s;
        std::memcpy(&s, p + 2 * i, 2);
        sound |= threshold ? (s < lower || s > upper) : (s != 0);
    }
    return sound;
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
    Samples(frame, l, r);
    if (thresholdMode_)
        return l >= lower_ && l <= upper_ && r >= lower_ && r <= upper_;
    return l == 0 && r == 0;
}

size_t SilenceFilter::FirstSound(const uint8_t* p, size_t frames) const {
    size_t f = 0;
    while (f + kWalkStep <= frames &&
           !AnySound(p + 4 * f, kWalkStep, thresholdMode_, lower_, upper_))
        f += kWalkStep;
    while (f < frames && IsSilent(p + 4 * f))
        ++f;
    return f;
}

size_t SilenceFilter::TrailingSilence(const uint8_t* p, size_t frames) const {
    size_t end = frames;
    while (end >= kWalkStep &&
           !AnySound(p + 4 * (end - kWalkStep), kWalkStep, thresholdMode_, lower_, upper_))
        end -= kWalkStep;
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
        skipped_ += static_cast<uint32_t>(silent);
        if (left_ == 0)
            return false;
        soundStarted_ = true;
        kind = kCallAgain;
        data = nullptr;
        bytes = 0;
        return true;
    }
    const size_t silent = TrailingSilence(next_, frames);
    if (silent == frames) {
        heldBack_ += static_cast<uint32_t>(frames);
        left_ = 0;
        return false;
    }
    if (heldBack_ > 0) {
        kind = kEmitZeros;
        data = nullptr;
        bytes = size_t(heldBack_) * 4;
        heldBack_ = 0;
        return true;
    }
    heldBack_ = static_cast<uint32_t>(silent);
    kind = kEmitData;
    data = next_;
    bytes = left_ - 4 * silent;
    left_ = 0;
    return true;
}

int SilenceBlockCount(int tenths) {
    return std::clamp(tenths, 0, kMaxSilenceTenths);
}

const uint8_t* SilenceBlock() {
    static const uint8_t zeros[kSilenceBlockBytes] = {};
    return zeros;
}

} // namespace vx
