/*
 * Checks a session-at-once cue sheet entry by entry and builds the DiscLayout it describes,
 * turning each absolute M:S:F into an LBA by subtracting 150 frames. The first entry must be the
 * lead-in, track entries follow in order, and reaching the lead-out is the only way to succeed.
 * Every refusal carries a sense code and a reason.
 */
#include "cd/virtual_cue_sheet.h"

namespace vx {

namespace {

constexpr size_t kEntryBytes = 8;
constexpr size_t kMaxEntries = 300;
constexpr uint8_t kLeadOut = 0xAA;

CueSheetVerdict refuse(SenseCode sense, std::string reason) {
    return {false, sense, std::move(reason)};
}

// Invalid field in parameter list.
CueSheetVerdict badField(const std::string& reason) {
    return refuse({0x05, 0x26, 0x00}, reason);
}

} // namespace

CueSheetVerdict ParseCueSheet(const uint8_t* data, size_t size, int32_t capacity,
                              DiscLayout& layout) {
    // The layout is reset first; after a refusal it keeps whatever tracks were accepted before the
    // bad entry.
    layout = DiscLayout{};
    // Three entries is the length floor, but an accepted sheet needs four: the lead-in, track 1
    // index 0 at 00:00:00, track 1 index 1, and the lead-out, which requires an index 1 before it.
    if (data == nullptr || size % kEntryBytes != 0 || size < 3 * kEntryBytes ||
        size > kMaxEntries * kEntryBytes)
        return refuse({0x05, 0x1A, 0x00}, "the cue sheet's length is not 3 to 300 entries");
    const size_t count = size / kEntryBytes;

    // previous starts at -1 and the lead-in leaves it unchanged, so track 1 index 0 at frame 0
    // passes the increasing-position check.
    int32_t previous = -1; // absolute frames of the previous entry
    int lastIndex = -1;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + i * kEntryBytes;
        const uint8_t ctlAdr = e[0], tno = e[1], index = e[2], form = e[3];
        const uint8_t min = e[5], sec = e[6], frame = e[7];
        const std::string where = "entry " + std::to_string(i) + ": ";
        if ((ctlAdr & 0x0F) != 1)
            return badField(where + "only ADR 1 entries are accepted");
        if (ctlAdr & 0x40)
            return badField(where + "data tracks are not accepted, audio only");
        if (min > 99 || sec > 59 || frame > 74)
            return badField(where + "the time is not a valid M:S:F");
        // 75 frames a second and 4500 a minute: 05:00:00 gives 22500 frames, which is LBA 22350.
        const int32_t frames = min * 4500 + sec * 75 + frame;

        if (i == 0) {
            if (tno != 0 || index != 0 || frames != 0)
                return badField(where + "the first entry must be the lead-in at 00:00:00");
            if ((form & 0x3F) != 0x01 || (form & 0xC0) == 0x80 || (form & 0xC0) == 0xC0)
                return badField(where + "the lead-in's data form must be 01h or 41h");
            layout.leadInSubcode = (form & 0xC0) == 0x40;
            continue;
        }
        if (tno == kLeadOut) {
            if (i != count - 1)
                return badField(where + "the lead-out must be the last entry");
            if (index != 1 || frames <= previous || layout.tracks.empty() || lastIndex < 1)
                return badField(where + "the lead-out must follow the last track");
            // A lead-out at 74:00:00 is frame 333000, which is LBA 332850; it is refused when
            // capacity is below that.
            if (frames - 150 > capacity)
                return refuse({0x05, 0x21, 0x00},
                              where + "the lead-out lies beyond the disc's capacity");
            layout.leadOut = frames - 150;
            return {true, {}, {}};
        }
        if ((form & 0x3F) != 0x00 || (form & 0xC0) != 0)
            return badField(where + "tracks must take 2352-byte audio from the host");
        if (frames <= previous)
            return badField(where + "positions must increase");
        const bool newTrack = layout.tracks.empty() || tno != layout.tracks.back().number;
        if (newTrack) {
            const int expected = layout.tracks.empty() ? 1 : layout.tracks.back().number + 1;
            if (tno != expected || tno > 99)
                return badField(where + "tracks must be numbered 1, 2, ... up to 99");
            if (!layout.tracks.empty() && lastIndex < 1)
                return badField(where + "the track before has no index 1");
            if (index > 1)
                return badField(where + "a track must start with index 0 or 1");
            if (tno == 1 && (index != 0 || frames != 0))
                return badField(where + "track 1's pregap must start at 00:00:00");
            DiscTrack track;
            track.number = tno;
            track.control = uint8_t(ctlAdr >> 4);
            layout.tracks.push_back(track);
            lastIndex = -1;
        } else if (index != lastIndex + 1) {
            return badField(where + "indexes must count up by one");
        }
        DiscTrack& track = layout.tracks.back();
        if (index == 0) {
            // Track 1's index 0 at frame 0 becomes LBA -150.
            track.index0 = frames - 150;
        } else if (index == 1) {
            if (tno == 1 && frames < 150)
                return badField(where + "track 1 must start at 00:02:00 or later");
            track.start = frames - 150;
        }
        lastIndex = index;
        previous = frames;
    }
    return badField("the cue sheet has no lead-out entry");
}

} // namespace vx
