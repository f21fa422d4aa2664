/*
 * Computes the AccurateRip v1 and v2 checksums of a track delivered as byte blocks, putting
 * together samples that are split across two blocks. It also keeps a window of samples around
 * sector 450, and from it Result derives a frame-450 checksum for each read shift. Construct an
 * ArTrackChecksum with the track's sample count, call Add as often as needed, then call Result.
 * ComputeArTrackSums does all three steps for a track held in memory.
 */
#include "metadata/accuraterip_checksum.h"

#include <algorithm>

namespace vx {

namespace {

// The track sample where sector 450 begins: 450 × 588 = 264600.
constexpr uint64_t kFrame450Start = uint64_t(kArFrame450Sector) * kArSamplesPerSector;

uint32_t sampleAt(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

std::optional<uint32_t> ArTrackSums::Frame450At(int32_t shift) const {
    // For example, with firstShift -2940, shift 0 maps to element 2940.
    const int64_t i = int64_t(shift) - firstShift;
    if (i < 0 || i >= int64_t(frame450.size()))
        return std::nullopt;
    return frame450[size_t(i)];
}

// On the first track, from_ = 2940, so multipliers 1..2939 are skipped. On a last track shorter
// than 2940 samples, to_ is 0 and nothing is counted. The shift range is clamped to 0..264600 so
// that windowStart_ cannot wrap below zero.
ArTrackChecksum::ArTrackChecksum(uint64_t samples, bool firstTrack, bool lastTrack,
                                 int32_t shiftRange)
    : samples_(samples), from_(firstTrack ? kArEdgeSamples : 1),
      to_(lastTrack ? (samples > kArEdgeSamples ? samples - kArEdgeSamples : 0) : samples),
      shiftRange_(std::clamp<int32_t>(shiftRange, 0, int32_t(kFrame450Start))),
      windowStart_(kFrame450Start - uint64_t(shiftRange_)) {
    // With the default range of 2940, the window spans samples 261660 to 268128 (6468 samples), or
    // less if the track ends sooner.
    const uint64_t windowEnd =
        std::min<uint64_t>(samples_, kFrame450Start + kArSamplesPerSector + uint64_t(shiftRange_));
    windowSize_ = windowEnd > windowStart_ ? size_t(windowEnd - windowStart_) : 0;
    window_.reserve(windowSize_);
}

void ArTrackChecksum::addSample(uint32_t sample) {
    // The multiplier is the sample's 1-based position in the track.
    const uint64_t multiplier = seen_ + 1;
    if (multiplier >= from_ && multiplier <= to_) {
        // v1 keeps the low half of each product; v2 adds the high half too.
        const uint64_t product = uint64_t(sample) * uint32_t(multiplier);
        v1_ += uint32_t(product);
        v2_ += uint32_t(product) + uint32_t(product >> 32);
    }
    // Samples are collected from windowStart_ onward until the window holds windowSize_ of them.
    if (seen_ >= windowStart_ && window_.size() < windowSize_)
        window_.push_back(sample);
    ++seen_;
}

void ArTrackChecksum::Add(std::span<const uint8_t> bytes) {
    size_t i = 0;
    // First completes a sample whose leading bytes arrived at the end of the previous block.
    while (partialBytes_ > 0 && partialBytes_ < 4 && i < bytes.size())
        partial_[partialBytes_++] = bytes[i++];
    if (partialBytes_ == 4) {
        partialBytes_ = 0;
        if (seen_ < samples_)
            addSample(sampleAt(partial_));
    }
    for (; i + 4 <= bytes.size() && seen_ < samples_; i += 4)
        addSample(sampleAt(bytes.data() + i));
    // Once the track is complete, any bytes left in the block are dropped.
    if (seen_ >= samples_)
        return;
    // Fewer than four bytes can remain here, so at most three are carried over to the next Add.
    while (i < bytes.size())
        partial_[partialBytes_++] = bytes[i++];
}

ArTrackSums ArTrackChecksum::Result() const {
    ArTrackSums sums;
    sums.v1 = v1_;
    sums.v2 = v2_;
    sums.firstShift = -shiftRange_;
    // Shift s starts at window_[s + range]; keep every shift whose sector is all there.
    for (size_t start = 0; start + kArSamplesPerSector <= window_.size(); ++start) {
        uint32_t crc = 0;
        for (uint32_t k = 0; k < kArSamplesPerSector; ++k)
            crc += window_[start + k] * (k + 1);
        sums.frame450.push_back(crc);
    }
    return sums;
}

uint32_t ArSectorChecksum(std::span<const uint8_t> sector) {
    uint32_t crc = 0;
    // A sector shorter than 588 samples counts only its whole samples, and bytes beyond 588
    // samples are ignored.
    const size_t samples = std::min<size_t>(sector.size() / 4, kArSamplesPerSector);
    for (size_t k = 0; k < samples; ++k)
        crc += sampleAt(sector.data() + 4 * k) * uint32_t(k + 1);
    return crc;
}

ArTrackSums ComputeArTrackSums(std::span<const uint8_t> track, bool firstTrack, bool lastTrack,
                               int32_t shiftRange) {
    // A track whose byte count is not a multiple of four has its last one to three bytes left out
    // of the sample count.
    ArTrackChecksum sum(track.size() / 4, firstTrack, lastTrack, shiftRange);
    sum.Add(track);
    return sum.Result();
}

} // namespace vx
