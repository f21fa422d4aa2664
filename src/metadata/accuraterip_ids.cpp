/*
 * Derives the AccurateRip disc ids from a TOC and, from those ids, the database file's name and
 * its path on the server. id1 adds up the audio tracks' start sectors, and id2 weights each start
 * by the track's position among the audio tracks. Both then add the lead-out, which TOC entry 0
 * holds.
 */
#include "metadata/accuraterip_ids.h"

#include "cd/disc_ids.h"
#include "cd/toc_block.h"

namespace vx {

std::optional<ArDiscIds> ComputeArDiscIds(const CDDA_TOC& toc) {
    if (!TocTrackRangeValid(toc))
        return std::nullopt;
    ArDiscIds ids;
    // Entries are indexed by track number; entry 0 is the lead-out, which is used after the loop.
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
        if (toc.entries[t].flags & CDDA_TRACK_FLAG_DATA)
            continue;
        const uint32_t offset = toc.entries[t].startLba;
        ids.audioTrackNumbers.push_back(t);
        ids.id1 += offset;
        // A first track at LBA 0 would vanish from the product; the format counts it as 1.
        ids.id2 += (offset > 0 ? offset : 1) * uint32_t(ids.audioTrackNumbers.size());
    }
    if (ids.audioTrackNumbers.empty())
        return std::nullopt;
    ids.audioTracks = uint32_t(ids.audioTrackNumbers.size());
    const uint32_t leadOut = toc.entries[0].startLba;
    ids.id1 += leadOut;
    // For example, audio tracks at 0 and 15000 with the lead-out at 30000 give id1 = 45000 and id2
    // = 1·1 + 15000·2 + 30000·3 = 120001.
    ids.id2 += leadOut * (ids.audioTracks + 1);
    ids.freedbId = ComputeFreedbDiscId(toc);
    return ids;
}

QString ArFileName(const ArDiscIds& ids) {
    // The track count is printed as three decimal digits and each id as eight lower-case hex
    // digits.
    return QString::asprintf("dBAR-%03u-%08x-%08x-%08x.bin", ids.audioTracks, ids.id1, ids.id2,
                             ids.freedbId);
}

QString ArUrlPath(const ArDiscIds& ids) {
    const QString hex = QString::asprintf("%08x", ids.id1);
    // at(7) is id1's last hex digit, so the folders run from the lowest digit upward.
    return QStringLiteral("/accuraterip/%1/%2/%3/").arg(hex.at(7)).arg(hex.at(6)).arg(hex.at(5)) +
           ArFileName(ids);
}

} // namespace vx
