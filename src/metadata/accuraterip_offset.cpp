/*
 * For each window of sectors read around a track's sector 450, tries every shift from
 * -kMaxReadOffset to +kMaxReadOffset, checksums one sector starting at that shift, and credits the
 * shift whenever the sum equals a matching pressing's frame-450 value for that track. Credits
 * gather per offset across all windows, so an offset seen on more tracks ranks higher. The list is
 * sorted by agreeing tracks, then summed confidence, then smaller absolute offset.
 */
#include "metadata/accuraterip_offset.h"

#include <algorithm>
#include <map>

#include "metadata/accuraterip_checksum.h"

namespace vx {

std::vector<ArOffsetCandidate> FindArReadOffsets(const ArDiscIds& disc,
                                                 std::span<const ArOffsetWindow> windows,
                                                 std::span<const ArPressing> pressings) {
    constexpr size_t kSectorBytes = kArSamplesPerSector * 4;
    std::map<int32_t, ArOffsetCandidate> found;
    for (const ArOffsetWindow& w : windows) {
        // A window of any other size is skipped, which keeps every shift's subspan inside the
        // bytes.
        if (w.bytes.size() != kArOffsetSectors * kSectorBytes)
            continue;
        // What the database holds for this track's sector 450, by pressing.
        std::vector<const ArTrackEntry*> entries;
        // Only pressings with this disc's ids count, and only entries that carry data: nonzero
        // confidence and a nonzero frame-450 sum.
        for (const ArPressing& p : pressings)
            if (p.id1 == disc.id1 && p.id2 == disc.id2 && w.audioIndex < p.tracks.size() &&
                p.tracks[w.audioIndex].confidence > 0 && p.tracks[w.audioIndex].frame450 != 0)
                entries.push_back(&p.tracks[w.audioIndex]);
        if (entries.empty())
            continue;
        // Kept per track, so a track adds one to an offset's track count even when several
        // pressings match there; their confidences are added together.
        std::map<int32_t, uint32_t> here; // offset → confidence, once per track
        for (int32_t shift = -kMaxReadOffset; shift <= kMaxReadOffset; ++shift) {
            // Shift 0 starts exactly at sector 450, the eleventh sector of the window; shift +1
            // starts one 4-byte sample later, shift -1 one sample earlier.
            const size_t at = (kArOffsetSectorsBefore * kArSamplesPerSector + shift) * 4;
            const uint32_t sum = ArSectorChecksum(std::span(w.bytes).subspan(at, kSectorBytes));
            for (const ArTrackEntry* e : entries)
                if (e->frame450 == sum)
                    here[shift] += e->confidence;
        }
        for (const auto& [offset, confidence] : here) {
            ArOffsetCandidate& c = found[offset];
            c.offset = offset;
            ++c.tracks;
            c.confidence += confidence;
        }
    }
    std::vector<ArOffsetCandidate> out;
    for (const auto& [offset, c] : found)
        out.push_back(c);
    // At equal tracks and confidence the offset nearer zero comes first, so +6 ranks before -30.
    std::sort(out.begin(), out.end(), [](const ArOffsetCandidate& a, const ArOffsetCandidate& b) {
        if (a.tracks != b.tracks)
            return a.tracks > b.tracks;
        if (a.confidence != b.confidence)
            return a.confidence > b.confidence;
        return std::abs(a.offset) < std::abs(b.offset);
    });
    return out;
}

} // namespace vx
