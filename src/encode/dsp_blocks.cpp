#include "encode/dsp_blocks.h"

#include "encode/vector_clones.h"

#include <algorithm>
#include <cstring>

// The loops below are written for the auto-vectoriser: fixed strides, no early exits inside
// a vector step, reductions over plain integers.

namespace vx {
namespace {

template <typename Real> inline int16_t ScaleSample(int16_t sample, Real gain) {
    const Real v = std::clamp(static_cast<Real>(sample) * gain, Real(-32768), Real(32767));
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

// With |gain| below 65536 every product fits an int32, so truncation can come first and
// the clamp is done on integers, which vectorises into saturating packs.
template <typename Real> inline bool ProductsFitInt32(Real gain) {
    return gain > Real(-65536) && gain < Real(65536);
}

// Inlined so that each vector clone of ScaleBlock gets its own copy.
template <typename Real>
[[gnu::always_inline]] inline void ScaleSamples(int16_t* s, size_t n, Real gain) {
    if (gain != gain)
        return; // not a number: nothing sensible to scale by
    if (!ProductsFitInt32(gain)) {
        for (size_t i = 0; i < n; ++i)
            s[i] = ScaleSample(s[i], gain);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const int32_t v = static_cast<int32_t>(static_cast<Real>(s[i]) * gain);
        s[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
}

// Samples scanned between checks for full scale.
constexpr size_t kScanStep = 256;

} // namespace

VX_VECTOR_CLONES int16_t PeakLevel(const void* block, size_t bytes) {
    const auto* s = static_cast<const int16_t*>(block);
    const size_t n = bytes / 2;
    int16_t lo = 0;
    int16_t hi = 0;
    for (size_t i = 0; i < n; ++i) {
        lo = std::min(lo, s[i]);
        hi = std::max(hi, s[i]);
    }
    // -lo fits in int as 32768 and is then held at 32767.
    return static_cast<int16_t>(std::max<int>(hi, std::min(-int(lo), 32767)));
}

VX_VECTOR_CLONES bool ScanPeaks(const void* block, size_t samples, int16_t& minimum,
                                int16_t& maximum) {
    const auto* s = static_cast<const int16_t*>(block);
    size_t i = 0;
    while (i < samples) {
        const size_t end = std::min(samples, i + kScanStep);
        int16_t lo = minimum;
        int16_t hi = maximum;
        for (size_t j = i; j < end; ++j) {
            lo = std::min(lo, s[j]);
            hi = std::max(hi, s[j]);
        }
        if (lo == -32768 || hi == 32767) {
            // Full scale lies in this step: walk it sample by sample to stop exactly there.
            for (size_t j = i; j < end; ++j) {
                minimum = std::min(minimum, s[j]);
                maximum = std::max(maximum, s[j]);
                if (minimum == -32768 || maximum == 32767)
                    return true;
            }
        }
        minimum = lo;
        maximum = hi;
        i = end;
    }
    return false;
}

VX_VECTOR_CLONES void ScaleBlock(void* block, size_t samples, double gain) {
    ScaleSamples(static_cast<int16_t*>(block), samples, gain);
}

VX_VECTOR_CLONES void ScaleBlock(void* block, size_t samples, float gain) {
    ScaleSamples(static_cast<int16_t*>(block), samples, gain);
}

VX_VECTOR_CLONES void CopyChannel(void* block, size_t samples, int choice) {
    // Whole frames as 32-bit words, left sample in the low half.
    auto* p = static_cast<uint8_t*>(block);
    const size_t frames = samples / 2;
    for (size_t f = 0; f < frames; ++f) {
        uint32_t v;
        std::memcpy(&v, p + 4 * f, 4);
        v = choice == 1 ? (v & 0xFFFFu) | v << 16 : (v & 0xFFFF0000u) | v >> 16;
        std::memcpy(p + 4 * f, &v, 4);
    }
}

VX_VECTOR_CLONES void SwapChannels(void* block, size_t bytes) {
    auto* p = static_cast<uint8_t*>(block);
    const size_t frames = bytes / 4;
    for (size_t f = 0; f < frames; ++f) {
        uint32_t v;
        std::memcpy(&v, p + 4 * f, 4);
        v = v << 16 | v >> 16;
        std::memcpy(p + 4 * f, &v, 4);
    }
}

VX_VECTOR_CLONES void SwapBytes(void* block, size_t bytes) {
    auto* p = static_cast<uint8_t*>(block);
    const size_t samples = bytes / 2;
    for (size_t i = 0; i < samples; ++i) {
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        v = static_cast<uint16_t>(v << 8 | v >> 8);
        std::memcpy(p + 2 * i, &v, 2);
    }
}

double NormalizeGain(int percent, int peak) {
    if (peak == 0)
        return 1.0;
    return percent * 327.67 / peak;
}

double NormalizeGainFromRange(int percent, int minimum, int maximum) {
    if (minimum >= 0 && maximum <= 0)
        return 1.0;
    double gain = 0;
    bool limited = false;
    if (minimum < 0) {
        gain = -32768.0 / minimum;
        limited = true;
    }
    if (maximum > 0) {
        const double up = 32767.0 / maximum;
        gain = limited ? std::min(gain, up) : up;
    }
    return gain * percent * 0.01;
}

} // namespace vx
