#include "cd/anchored_reads.h"

#include <algorithm>
#include <cstring>

namespace vx {
namespace {

constexpr size_t kSector = 2352;
constexpr int64_t kFrameBytes = 4;
constexpr uint32_t kAttempts = 5;
// A read at the end of the disc that falls short is read again this often (the drive lands
// early in about half of its reads).
constexpr uint32_t kShortReadAttempts = 24;
// How much of the stream is kept to place re-reads by (about 20 s).
constexpr size_t kKeptSectors = 1500;
// The least a read must share with the stream to be placed by it.
constexpr size_t kMinCommon = 1024;

bool silent(const uint8_t* p, size_t bytes) {
    return std::all_of(p, p + bytes, [](uint8_t b) { return b == 0; });
}

// Where a read that should have started at disc byte `expected` really started: the shifts
// (whole frames, at most maxShift either way) at which it agrees with the stream over
// everything they share, at least minCommon bytes. Stops at two: then the overlap decides
// nothing.
std::vector<int64_t> matchingShifts(const uint8_t* data, size_t bytes, uint64_t expected,
                                    const StreamTail& stream, int64_t maxShift, size_t minCommon) {
    std::vector<int64_t> found;
    const uint64_t streamStart = stream.Start(), streamEnd = stream.End();
    for (int64_t step = 0; step <= maxShift && found.size() < 2; ++step) {
        for (int side = 0; side < (step == 0 ? 1 : 2) && found.size() < 2; ++side) {
            const int64_t shift = side == 0 ? step : -step;
            // A read at the start of the disc may land before it (it gives silence there).
            const int64_t at = int64_t(expected) + shift * kFrameBytes;
            const int64_t from = std::max<int64_t>(at, int64_t(streamStart));
            const int64_t to = std::min<int64_t>(at + int64_t(bytes), int64_t(streamEnd));
            if (to < from + int64_t(minCommon))
                continue;
            if (stream.Equals(uint64_t(from), data + (from - at), size_t(to - from)))
                found.push_back(shift);
        }
    }
    return found;
}

// The shift toward the read's start at which the wanted bytes are silence whole; none: 0.
int64_t silentShift(const uint8_t* data, size_t readBytes, int64_t base, size_t bytes,
                    int64_t maxShift) {
    for (int64_t step = 0; step <= maxShift; ++step) {
        const int64_t at = base - step * kFrameBytes;
        if (at >= 0 && size_t(at) + bytes <= readBytes && silent(data + at, bytes))
            return step;
    }
    return 0;
}

} // namespace

AnchoredReads::AnchoredReads(DriveRead read, uint32_t readingEnd, uint32_t leadOut,
                             uint32_t longestRead)
    : read_(std::move(read)), readingEnd_(readingEnd), leadOut_(leadOut),
      longestRead_(std::max(longestRead, 4 * kOverlapSectors + 1)),
      anchored_(std::max<size_t>(kKeptSectors, longestRead_) * kSector),
      transfer_(size_t(longestRead_) * kSector) {}

bool AnchoredReads::Read(uint32_t first, uint32_t count, uint8_t* to, uint32_t& syncFailures) {
    if (!anchoredYet_) {
        // The reading's first read is the anchor: its position is taken as read.
        if (!read_(first, count, to))
            return false;
        anchoredYet_ = true;
        anchored_.Restart(uint64_t(first) * kSector);
        append(anchored_.End(), to, size_t(count) * kSector);
        return true;
    }
    const uint32_t piece = longestRead_ - 2 * kOverlapSectors;
    // A gap ahead of the stream is read first, so that every read overlaps the stream.
    std::vector<uint8_t> gap;
    while (anchored_.End() < uint64_t(first) * kSector) {
        const uint32_t at = uint32_t(anchored_.End() / kSector);
        const uint32_t n = std::min(piece, first - at);
        gap.resize(size_t(n) * kSector);
        if (!readOnce(at, n, gap.data(), syncFailures))
            return false;
    }
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(piece, count - done);
        if (!readOnce(first + done, n, to + size_t(done) * kSector, syncFailures))
            return false;
        done += n;
    }
    return true;
}

bool AnchoredReads::readOnce(uint32_t first, uint32_t count, uint8_t* to, uint32_t& syncFailures) {
    const size_t bytes = size_t(count) * kSector;
    const uint64_t at = uint64_t(first) * kSector;
    if (at + bytes + kOverlapSectors * kSector <= anchored_.Start()) {
        // Before what the stream still holds: nothing to place it by.
        ++syncFailures;
        return read_(first, count, to);
    }
    const int64_t maxShift = int64_t(kOverlapSectors) * 588;
    const uint32_t tail = std::min<uint32_t>(
        kOverlapSectors, leadOut_ > first + count ? leadOut_ - first - count : 0);
    uint32_t misaligned = 0, shortReads = 0;
    while (misaligned < kAttempts) {
        Placed p;
        if (!readPlaced(first, count, tail, p))
            return false;
        if (p.shifts.empty()) {
            ++misaligned;
            ++syncFailures; // read again
            continue;
        }
        const bool decided = p.shifts.size() == 1;
        const size_t readBytes = size_t(p.count) * kSector;
        const int64_t base = int64_t(at) - int64_t(p.first) * int64_t(kSector);
        // Undecided at the reading's end: sound only after it is the next track's, and
        // where the wanted bytes can be silence whole, they are. Anywhere else the same
        // data may be sound that begins inside them: they stay where asked.
        int64_t shift = decided ? p.shifts.front() : 0;
        if (!decided && first + count == readingEnd_)
            shift = silentShift(transfer_.data(), readBytes, base, bytes, maxShift);
        const int64_t offset = base - shift * kFrameBytes;
        if (offset < 0) {
            ++misaligned;
            continue;
        }
        // Reads that landed too far toward the end of the disc to hold the end: only one
        // that lands early enough gives the disc's last samples.
        if (size_t(offset) + bytes > readBytes && ++shortReads < kShortReadAttempts)
            continue;
        const size_t available = std::min(bytes, readBytes - size_t(offset));
        std::memcpy(to, transfer_.data() + offset, available);
        std::memset(to + available, 0, bytes - available);
        if (available < bytes)
            ++syncFailures; // the end was never read: the zeros there are a guess
        if (!decided && !silent(to, bytes))
            ++syncFailures; // silence no read can span: sound begins at a guessed place
        // A guessed end is no reference for the reads after it.
        append(at, to, available / kSector * kSector);
        return true;
    }
    return false;
}

bool AnchoredReads::readPlaced(uint32_t first, uint32_t count, uint32_t tail, Placed& p) {
    const int64_t maxShift = int64_t(kOverlapSectors) * 588;
    const auto readAndMatch = [&](uint32_t from) {
        p.first = from;
        p.count = first + count + tail - from;
        if (!read_(p.first, p.count, transfer_.data()))
            return false;
        p.shifts = matchingShifts(transfer_.data(), size_t(p.count) * kSector,
                                  uint64_t(p.first) * kSector, anchored_, maxShift, kMinCommon);
        return true;
    };
    if (!readAndMatch(first - std::min(kOverlapSectors, first)))
        return false;
    if (p.shifts.size() < 2)
        return true;
    // The overlap lies in digital silence: read again from before it, so that sound the
    // stream already has decides where this read landed.
    const uint64_t sound = lastSoundBefore(uint64_t(first) * kSector);
    if (sound == 0)
        return true;
    const uint32_t soundSector = uint32_t((sound - kFrameBytes) / kSector);
    const uint32_t from = soundSector - std::min(kOverlapSectors, soundSector);
    if (uint64_t(from) * kSector < anchored_.Start() || first + count + tail - from > longestRead_)
        return true; // the silence is longer than a read can span
    return readAndMatch(from);
}

void AnchoredReads::append(uint64_t at, const uint8_t* data, size_t bytes) {
    const uint64_t end = anchored_.End();
    if (at + bytes <= end || at > end)
        return; // already in the stream (a re-read), or not next to it
    const size_t skip = size_t(end - at);
    anchored_.Append(data + skip, bytes - skip);
}

uint64_t AnchoredReads::lastSoundBefore(uint64_t pos) const {
    // The stream holds whole frames only: it starts and grows by whole sectors.
    uint64_t sound = 0;
    if (!anchored_.LastNonZero(anchored_.Start(), std::min(pos, anchored_.End()), sound))
        return 0;
    return sound - sound % kFrameBytes + kFrameBytes;
}

} // namespace vx
