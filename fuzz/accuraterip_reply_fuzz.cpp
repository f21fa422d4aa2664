// A dBAR reply from an AccurateRip server: the reader must stay within the bytes, refuse
// what is not whole, and what it accepts must encode back to the same bytes; the verdicts
// drawn from it must stay within its tracks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "metadata/accuraterip_db.h"
#include "metadata/accuraterip_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The disc the reply is read for: the one its first header names, so that whole
    // replies get past the id check.
    vx::ArDiscIds disc;
    if (size >= vx::kArPressingHeaderBytes) {
        disc.audioTracks = data[0];
        disc.id1 = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 |
                   uint32_t(data[4]) << 24;
        disc.id2 = uint32_t(data[5]) | uint32_t(data[6]) << 8 | uint32_t(data[7]) << 16 |
                   uint32_t(data[8]) << 24;
        disc.freedbId = uint32_t(data[9]) | uint32_t(data[10]) << 8 | uint32_t(data[11]) << 16 |
                        uint32_t(data[12]) << 24;
    }
    const vx::ArReply reply = vx::ParseArReply({data, size}, disc);
    if (reply.error.isEmpty() == reply.pressings.empty())
        __builtin_trap();
    if (!reply.error.isEmpty())
        return 0;
    if (reply.pressings.size() > vx::kMaxArPressings)
        __builtin_trap();
    for (const vx::ArPressing& p : reply.pressings)
        if (p.tracks.size() != disc.audioTracks)
            __builtin_trap();
    const std::vector<uint8_t> again = vx::EncodeArReply(reply.pressings);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        __builtin_trap();

    // Sums that match the first pressing's checksums, plus one track more than the disc.
    std::vector<vx::ArTrackSums> tracks(disc.audioTracks + 1);
    for (size_t t = 0; t < disc.audioTracks; ++t) {
        tracks[t].v1 = reply.pressings[0].tracks[t].checksum;
        tracks[t].frame450 = {reply.pressings.back().tracks[t].frame450, 1, 2};
        tracks[t].firstShift = -1;
    }
    const auto verdicts = vx::JudgeArTracks(disc, tracks, reply.pressings);
    if (verdicts.size() != tracks.size())
        __builtin_trap();
    for (size_t t = 0; t < disc.audioTracks; ++t)
        if (reply.pressings[0].tracks[t].confidence > 0 &&
            verdicts[t].verdict != vx::ArVerdict::Accurate)
            __builtin_trap();
    return 0;
}
