/*
 * Derives the host's TOC, full TOC and current-position records from a DiscLayout. The layout
 * holds only track starts, control bits, sessions and the lead-out. Each fill function zeroes its
 * record first, so an empty layout yields an all-zero record. Track lengths and session ends are
 * not stored; they are worked out from the next track's start or from the lead-out.
 */
#include "disc_layout.h"

#include <cstring>

namespace xacdda {

namespace {

void setStart(CDDA_TOC_ENTRY& e, uint32_t lba) {
    // MSF counts from the address plus the pre-gap. A minute is 4500 frames (60 × 75).
    const uint32_t f = lba + CDDA_PREGAP_FRAMES;
    e.startLba = lba;
    e.startMinute = f / 4500;
    e.startSecond = f / 75 % 60;
    e.startFrame = f % 75;
}

void setLength(CDDA_TOC_ENTRY& e, uint32_t sectors) {
    e.lengthSectors = sectors;
    // For example, 4650 sectors give 1 minute, 2 seconds (4650 / 75 = 62, and 62 % 60 = 2) and 0
    // frames.
    e.lengthMinutes = sectors / 4500;
    e.lengthSeconds = sectors / 75 % 60;
    e.lengthFrames = sectors % 75;
}

// Between sessions: the first session's lead-out (90 s), the next lead-in (60 s) and the
// first track's pre-gap (2 s).
constexpr uint32_t kSessionGap = 6750 + 4500 + 150;

} // namespace

void DiscLayout::FillToc(CDDA_TOC& toc) const {
    std::memset(&toc, 0, sizeof toc);
    if (tracks.empty())
        return;
    toc.firstTrack = tracks.front().number;
    toc.lastTrack = tracks.back().number;
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Entries are indexed by track number. Entry 0 is left for the lead-out, which is set
        // after the loop.
        CDDA_TOC_ENTRY& e = toc.entries[tracks[i].number];
        setStart(e, tracks[i].start);
        const uint32_t end = i + 1 < tracks.size() ? tracks[i + 1].start : leadOut;
        setLength(e, end > tracks[i].start ? end - tracks[i].start : 0);
        // A track is marked as data only when the data bit is set and bits 0 and 3 are clear.
        e.flags = (tracks[i].control & 0x0D) == 4 ? CDDA_TRACK_FLAG_DATA : 0;
    }
    setStart(toc.entries[0], leadOut);
}

void DiscLayout::FillFullToc(CDDA_FULLTOC& toc) const {
    std::memset(&toc, 0, sizeof toc);
    size_t n = 0;
    auto put = [&](uint8_t session, uint8_t control, uint8_t point, uint8_t pmin, uint8_t psec,
                   uint8_t pframe) {
        // Descriptors past the table's size are dropped silently, and dataLength then counts only
        // those written.
        if (n >= CDDA_FULLTOC_MAX_DESCRIPTORS)
            return;
        uint8_t* d = toc.descriptors[n++];
        d[CDDA_FTD_SESSION] = session;
        // The high nibble holds ADR 1 and the low nibble holds the track's control bits.
        d[CDDA_FTD_ADR_CONTROL] = uint8_t(0x10 | (control & 0x0F));
        d[CDDA_FTD_POINT] = point;
        d[CDDA_FTD_PMIN] = pmin;
        d[CDDA_FTD_PSEC] = psec;
        d[CDDA_FTD_PFRAME] = pframe;
    };
    auto putTime = [&](uint8_t session, uint8_t control, uint8_t point, uint32_t lba) {
        const uint32_t f = lba + CDDA_PREGAP_FRAMES;
        put(session, control, point, uint8_t(f / 4500), uint8_t(f / 75 % 60), uint8_t(f % 75));
    };
    if (tracks.empty())
        return;
    const uint8_t lastSession = tracks.back().session;
    for (uint8_t s = tracks.front().session; s <= lastSession; ++s) {
        const TrackLayout* first = nullptr;
        const TrackLayout* last = nullptr;
        for (const TrackLayout& t : tracks)
            if (t.session == s) {
                first = first ? first : &t;
                last = &t;
            }
        if (!first)
            continue;
        uint32_t sessionEnd = leadOut;
        for (const TrackLayout& t : tracks)
            if (t.session == s + 1) {
                // A session that has a later one ends the session gap before that session's first
                // track. A first track at 30000 gives 30000 − 11400 = 18600; a start within the
                // gap gives 0.
                sessionEnd = t.start > kSessionGap ? t.start - kSessionGap : 0;
                break;
            }
        const uint8_t discType = (first->control & 0x04) ? 0x20 : 0x00;
        // A0 carries the first track number in PMIN and the disc type in PSEC. A1 carries the last
        // track, and A2 carries the session's end as a time.
        put(s, first->control, 0xA0, first->number, discType, 0);
        put(s, last->control, 0xA1, last->number, 0, 0);
        putTime(s, last->control, 0xA2, sessionEnd);
        for (const TrackLayout& t : tracks)
            if (t.session == s)
                putTime(s, t.control, t.number, t.start);
    }
    toc.firstSession = tracks.front().session;
    toc.lastSession = lastSession;
    toc.dataLength = uint16_t(2 + n * CDDA_FULLTOC_DESCRIPTOR_BYTES);
}

bool DiscLayout::PositionAt(uint32_t lba, CDDA_CURRENTPOS& pos) const {
    std::memset(&pos, 0, sizeof pos);
    if (tracks.empty() || lba >= leadOut)
        return false;
    const TrackLayout* current = &tracks.front();
    // Tracks are in order, so this loop ends on the last track starting at or before lba. An
    // address before the first track keeps the first track, with a relative address of 0.
    for (const TrackLayout& t : tracks)
        if (t.start <= lba)
            current = &t;
    pos.adrControl = uint8_t((current->control << 4) | 1);
    pos.track = current->number;
    pos.index = 1;
    pos.absoluteLba = lba;
    pos.relativeLba = lba >= current->start ? lba - current->start : 0;
    return true;
}

} // namespace xacdda
