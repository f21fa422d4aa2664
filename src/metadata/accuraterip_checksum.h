#pragma once
// The AccurateRip track checksums (v1 and v2) and the frame-450 checksums, computed as a
// rip delivers a track: block after block of 16-bit little-endian stereo.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vx {

inline constexpr uint32_t kArSamplesPerSector = 588;
// The first track leaves out its first five sectors less one sample, the last track its
// last five sectors: what a drive's read offset can shift in or out of the disc.
inline constexpr uint32_t kArEdgeSamples = 5 * kArSamplesPerSector;
// The sector whose checksum tells a pressing's offset.
inline constexpr uint32_t kArFrame450Sector = 450;
// Frame-450 checksums are kept for read shifts of up to this many samples either way.
inline constexpr int32_t kArDefaultShiftRange = 5 * int32_t(kArSamplesPerSector);

// What one track's audio gave.
struct ArTrackSums {
    uint32_t v1 = 0;
    uint32_t v2 = 0;
    // The frame-450 checksum of the audio as read shifted by `shift` samples: element i is
    // for shift firstShift + i (the sector starting `shift` samples later in the track).
    // Empty for a track too short to hold sector 450.
    std::vector<uint32_t> frame450;
    int32_t firstShift = 0;

    // The checksum for that shift, none where the track does not reach.
    std::optional<uint32_t> Frame450At(int32_t shift) const;
    // The checksum of sector 450 as read.
    std::optional<uint32_t> Frame450() const { return Frame450At(0); }
};

class ArTrackChecksum {
public:
    // samples: the track's length in stereo samples (4 bytes each).
    ArTrackChecksum(uint64_t samples, bool firstTrack, bool lastTrack,
                    int32_t shiftRange = kArDefaultShiftRange);

    // The next bytes of the track; a block may end inside a sample. Bytes past the track's
    // length are not counted.
    void Add(std::span<const uint8_t> bytes);

    // True once the whole track went in.
    bool Complete() const { return seen_ == samples_; }
    uint64_t SamplesSeen() const { return seen_; }

    // The sums so far; they are the track's only when Complete().
    ArTrackSums Result() const;

private:
    void addSample(uint32_t sample);

    uint64_t samples_;
    uint64_t seen_ = 0;
    uint64_t from_; // first multiplier counted (multipliers start at 1)
    uint64_t to_;   // last multiplier counted
    uint32_t v1_ = 0;
    uint32_t v2_ = 0;
    uint8_t partial_[4] = {};
    size_t partialBytes_ = 0;
    int32_t shiftRange_;
    uint64_t windowStart_; // the track sample window_[0] holds
    size_t windowSize_ = 0;
    std::vector<uint32_t> window_;
};

// The checksum the database keeps for one sector (its first kArSamplesPerSector samples):
// the frame-450 checksum when it is a track's sector 450.
uint32_t ArSectorChecksum(std::span<const uint8_t> sector);

// The sums of a whole track held in memory.
ArTrackSums ComputeArTrackSums(std::span<const uint8_t> track, bool firstTrack, bool lastTrack,
                               int32_t shiftRange = kArDefaultShiftRange);

} // namespace vx
