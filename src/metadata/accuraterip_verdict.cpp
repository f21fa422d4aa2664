/*
 * Judges one track's v1 and v2 checksums against every pressing for the disc. A match with any
 * pressing makes it Accurate, with the matching confidences summed. With no match, offsetHint
 * looks for the pressing's frame-450 sum at a nearby shift to report OtherOffset. Otherwise the
 * verdict is NotAccurate, quoting the database's highest-confidence checksum. forThisDisc filters
 * pressings in both paths.
 */
#include "metadata/accuraterip_verdict.h"

#include <cstdlib>
#include <optional>

namespace vx {

namespace {

QString hex(uint32_t v) {
    return QString::asprintf("%08X", v);
}

// Requiring the same track count as the disc keeps p.tracks[track] in range, since JudgeArTrack
// rejects any index at or past audioTracks.
bool forThisDisc(const ArPressing& p, const ArDiscIds& disc) {
    return p.tracks.size() == disc.audioTracks && p.id1 == disc.id1 && p.id2 == disc.id2 &&
           p.freedbId == disc.freedbId;
}

struct OffsetHint {
    int32_t shift;
    uint32_t confidence;
};

// The nearest shift at which our sector 450 equals a pressing's; a match at shift 0 means
// the audio lines up, so it tells nothing about offsets.
std::optional<OffsetHint> offsetHint(const ArTrackSums& sums, std::span<const ArPressing> ps,
                                     const ArDiscIds& disc, size_t track) {
    std::optional<OffsetHint> best;
    for (const ArPressing& p : ps) {
        if (!forThisDisc(p, disc))
            continue;
        const ArTrackEntry& e = p.tracks[track];
        // Entries without data are skipped, as are those already equal at shift 0.
        if (e.confidence == 0 || e.frame450 == 0 || sums.Frame450At(0) == e.frame450)
            continue;
        // The search reaches as far as the sums' first shift lies below zero, in both directions.
        const int32_t range = -sums.firstShift;
        // Once a best exists, later pressings search no further than its distance, so only nearer
        // or equally near matches can replace it.
        for (int32_t d = 1; d <= range && (!best || d <= std::abs(best->shift)); ++d) {
            // The negative shift is tried first, so at equal distance -d wins over +d.
            const int32_t s = sums.Frame450At(-d) == e.frame450  ? -d
                              : sums.Frame450At(d) == e.frame450 ? d
                                                                 : 0;
            if (s == 0)
                continue;
            // With d never beyond the best's distance, this replaces a farther match, or an
            // equally near one of lower confidence. Example: best +3 at confidence 5, then -3 at
            // confidence 8, so the best becomes -3.
            if (!best || d < std::abs(best->shift) || e.confidence > best->confidence)
                best = OffsetHint{s, e.confidence};
            // The first hit is this pressing's nearest, so the search stops there.
            break;
        }
    }
    return best;
}

ArTrackVerdict judge(const ArTrackSums& sums, std::span<const ArPressing> ps, const ArDiscIds& disc,
                     size_t track) {
    ArTrackVerdict v;
    // The highest confidence among pressings with data; the strict comparison below keeps the
    // first pressing on ties.
    uint32_t bestConfidence = 0, bestChecksum = 0;
    bool any = false;
    for (const ArPressing& p : ps) {
        if (!forThisDisc(p, disc))
            continue;
        const ArTrackEntry& e = p.tracks[track];
        if (e.confidence == 0)
            continue; // the database holds nothing for this track in that pressing
        any = true;
        // A pressing matching either version adds its confidence once.
        if (e.checksum == sums.v1 || e.checksum == sums.v2) {
            v.confidence += e.confidence;
            v.v1Matched = v.v1Matched || e.checksum == sums.v1;
            v.v2Matched = v.v2Matched || e.checksum == sums.v2;
        }
        if (e.confidence > bestConfidence) {
            bestConfidence = e.confidence;
            bestChecksum = e.checksum;
        }
    }
    // No pressing has data for this track; the verdict stays at its default, NotInDatabase.
    if (!any) {
        v.text = QStringLiteral("Not in database");
        return v;
    }
    if (v.v1Matched || v.v2Matched) {
        v.verdict = ArVerdict::Accurate;
        const QString which = v.v1Matched && v.v2Matched ? QStringLiteral("v1+v2")
                              : v.v2Matched              ? QStringLiteral("v2")
                                                         : QStringLiteral("v1");
        v.text = QStringLiteral("Accurately ripped (confidence %1) [%2] (AccurateRip %3)")
                     .arg(v.confidence)
                     .arg(hex(v.v2Matched ? sums.v2 : sums.v1), which);
        return v;
    }
    // Without a match, confidence reports the database's best rather than a sum.
    v.confidence = bestConfidence;
    if (const auto hint = offsetHint(sums, ps, disc, track)) {
        v.verdict = ArVerdict::OtherOffset;
        v.shift = hint->shift;
        v.text = QStringLiteral("Not accurate: a pressing in the database (confidence %1) "
                                "matches this rip shifted by %2 samples, so the disc is another "
                                "pressing or the read offset is wrong [%3]")
                     .arg(hint->confidence)
                     .arg(QString::asprintf("%+d", hint->shift), hex(sums.v2));
        return v;
    }
    v.verdict = ArVerdict::NotAccurate;
    v.text = QStringLiteral("Not accurate (checksum [%1], v1 [%2]; the database's best is [%3] "
                            "with confidence %4)")
                 .arg(hex(sums.v2), hex(sums.v1), hex(bestChecksum))
                 .arg(bestConfidence);
    return v;
}

} // namespace

ArTrackVerdict JudgeArTrack(const ArDiscIds& disc, size_t index, const ArTrackSums& sums,
                            std::span<const ArPressing> pressings) {
    // An index past the disc's audio tracks gets no lookup at all.
    if (index >= disc.audioTracks)
        return {ArVerdict::NotInDatabase, QStringLiteral("Not in database")};
    return judge(sums, pressings, disc, index);
}

std::vector<ArTrackVerdict> JudgeArTracks(const ArDiscIds& disc,
                                          std::span<const ArTrackSums> tracks,
                                          std::span<const ArPressing> pressings) {
    std::vector<ArTrackVerdict> out;
    out.reserve(tracks.size());
    // The position in tracks is the track's audio index.
    for (size_t i = 0; i < tracks.size(); ++i)
        out.push_back(JudgeArTrack(disc, i, tracks[i], pressings));
    return out;
}

} // namespace vx
