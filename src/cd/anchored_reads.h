#pragma once
// Reads placed exactly on a drive that does not land where it is told. The first read of a
// reading is the anchor; every later read is taken with a few sectors of overlap on both
// sides and placed where it agrees with the stream read so far, at the one shift that
// does. Where the overlap is digital silence and matches at several shifts, it is read
// again from before the silence; where the silence is longer than any read can span,
// nothing can decide: the data stays where it was asked for, and if sound begins there
// that doubt is counted as a synchronisation failure.
//
// Audio Resync reads its blocks through it, and the error-recovery library's reads go
// through it too, so the recovery only checks and repairs data whose place is settled.

#include <cstdint>
#include <functional>
#include <vector>

#include "cd/stream_tail.h"

namespace vx {

class AnchoredReads {
public:
    // Reads count sectors at first into to; false when the drive failed.
    using DriveRead = std::function<bool(uint32_t first, uint32_t count, uint8_t* to)>;

    // readingEnd: the sector after the range being read (a track's end). leadOut: no read
    // goes past it. longestRead: the most sectors one read may take.
    AnchoredReads(DriveRead read, uint32_t readingEnd, uint32_t leadOut, uint32_t longestRead);

    // count sectors at first, placed; the doubts are added to syncFailures. False when the
    // drive failed or no read agreed with the stream after the attempts.
    bool Read(uint32_t first, uint32_t count, uint8_t* to, uint32_t& syncFailures);

    static constexpr uint32_t kOverlapSectors = 3;

private:
    struct Placed {
        uint32_t first = 0, count = 0; // what was read
        std::vector<int64_t> shifts;   // where it agrees with the stream; one: decided
    };
    bool readPlaced(uint32_t first, uint32_t count, uint32_t tail, Placed& p);
    bool readOnce(uint32_t first, uint32_t count, uint8_t* to, uint32_t& syncFailures);
    void append(uint64_t at, const uint8_t* data, size_t bytes);
    // Disc byte position after the last frame of sound the stream holds before pos; 0: none.
    uint64_t lastSoundBefore(uint64_t pos) const;

    DriveRead read_;
    uint32_t readingEnd_;
    uint32_t leadOut_;
    uint32_t longestRead_;
    bool anchoredYet_ = false;
    StreamTail anchored_; // the stream so far (its last part)
    std::vector<uint8_t> transfer_;
};

} // namespace vx
