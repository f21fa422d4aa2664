/*
 * Builds a session-at-once cue sheet and a matching track table from the block counts of the
 * tracks. The counts are checked first, so a refusal leaves plan unchanged. Then come the entries:
 * the lead-in, track 1's index 0, each track's index 1 at its running position, and the lead-out.
 * The track table gets the same starts and lengths, indexed from track 1.
 */
#include "writer/cue_sheet_builder.h"

#include "cd/msf.h"

namespace vx {
namespace {

// Two-channel audio without pre-emphasis, digital copy prohibited (CTL 0); Q mode 1 (ADR).
constexpr uint8_t kCtlAdr = 0x01;
constexpr uint8_t kLeadInTrack = 0x00;
constexpr uint8_t kLeadOutTrack = 0xAA;
// Main data the drive makes itself; with 40h the host sends the R-W sub-channel (CD-Text).
constexpr uint8_t kGeneratedData = 0x01;
constexpr uint8_t kGeneratedDataWithRw = 0x41;
// CD-DA sent by the host, 2352 bytes a block.
constexpr uint8_t kHostAudio = 0x00;

bool fail(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
    return false;
}

// Builds one cue sheet entry at the given frame address. The byte after the data form is written
// as 0.
CueSheetEntry entry(uint8_t tno, uint8_t index, uint8_t dataForm, uint32_t frames) {
    const Msf t = FramesToMsf(frames);
    return CueSheetEntry{kCtlAdr,
                         tno,
                         index,
                         dataForm,
                         0x00,
                         static_cast<uint8_t>(t.minute),
                         static_cast<uint8_t>(t.second),
                         static_cast<uint8_t>(t.frame)};
}

} // namespace

bool BuildCueSheet(std::span<const uint64_t> trackBlocks, bool cdText, CueSheetPlan& plan,
                   QString* error) {
    if (trackBlocks.empty()) {
        return fail(error, QStringLiteral("There are no tracks to record."));
    }
    if (trackBlocks.size() > static_cast<size_t>(kMaxRecordedTracks)) {
        return fail(error, QStringLiteral("An audio CD holds at most %1 tracks, not %2.")
                               .arg(kMaxRecordedTracks)
                               .arg(trackBlocks.size()));
    }
    // A count past the limit ends the sum at once, so neither it nor a position can overflow.
    uint64_t end = kPregapFrames;
    // With at most 99 counts, each no larger than kMaxCueSheetFrames, the sum stays far from the
    // uint64 limit.
    for (size_t i = 0; i < trackBlocks.size(); ++i) {
        if (trackBlocks[i] == 0) {
            return fail(error, QStringLiteral("Track %1 holds less than one block (2352 bytes) "
                                              "of audio and cannot be recorded.")
                                   .arg(i + 1));
        }
        if (trackBlocks[i] > kMaxCueSheetFrames) {
            end = uint64_t{kMaxCueSheetFrames} + 1;
            break;
        }
        end += trackBlocks[i];
    }
    if (end > kMaxCueSheetFrames) {
        return fail(error, QStringLiteral("The tracks are too long for one CD: they would end "
                                          "after 99:59:74."));
    }

    CueSheetPlan built;
    CueSheetBlock& cue = built.cueSheet;
    TrackTable& table = built.tracks;
    // Example: two tracks of 1000 and 2000 blocks give 5 entries: the lead-in and track 1's index
    // 0 at 00:00:00, track 1 at 00:02:00 (150), track 2 at 00:15:25 (1150) and the lead-out at
    // 00:42:00 (3150).
    int n = 0;
    cue.entries[n++] = entry(kLeadInTrack, 0, cdText ? kGeneratedDataWithRw : kGeneratedData, 0);
    cue.entries[n++] = entry(1, 0, kHostAudio, 0);
    uint32_t position = kPregapFrames;
    for (size_t i = 0; i < trackBlocks.size(); ++i) {
        const int track = static_cast<int>(i) + 1;
        const auto blocks = static_cast<uint32_t>(trackBlocks[i]);
        cue.entries[n++] = entry(static_cast<uint8_t>(track), 1, kHostAudio, position);
        table.start[track] = static_cast<int32_t>(position);
        table.length[track] = static_cast<int32_t>(blocks);
        position += blocks;
    }
    cue.entries[n++] = entry(kLeadOutTrack, 1, kGeneratedData, position);
    cue.count = n;
    cue.position = static_cast<int32_t>(position);
    table.count = static_cast<int32_t>(trackBlocks.size());
    // The slot after the last track holds the lead-out address, so each track's end is the next
    // start. All values fit in int32 after the check above.
    table.start[table.count + 1] = static_cast<int32_t>(position);
    table.total = static_cast<int32_t>(position);
    plan = built;
    return true;
}

} // namespace vx
