/*
 * Turns an open libcdio handle into the library's own records. ReadLayout builds the DiscLayout
 * first. The CD-Text, disc-code and audio readers all take that layout afterwards: they use its
 * track numbers as table indexes and its lead-out as the end of readable audio. Each function
 * works on the handle alone and keeps no state between calls; the caller owns the handle.
 */
#include "cdio_disc.h"

#include <cctype>
#include <cstring>

#include <cdio/cdtext.h>
#include <cdio/logging.h>

#include <cstring>

namespace xacdda {

bool ReadLayout(CdIo_t* cdio, DiscLayout& layout, std::string* why) {
    // The layout is reset first so no tracks from an earlier layout remain. The why argument must
    // point to a string, since it is written without a check.
    layout = DiscLayout{};
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t last = cdio_get_last_track_num(cdio);
    if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK || first < 1 ||
        last > CDDA_MAX_TRACKS || first > last) {
        *why = "the disc has no readable track list";
        return false;
    }
    const lsn_t leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (leadOut == CDIO_INVALID_LSN || leadOut <= 0) {
        *why = "the disc has no lead-out";
        return false;
    }
    lsn_t sessionStart = 0;
    // A last session that starts above sector 0 marks the disc as multi-session. Tracks from that
    // start on go in session 2; all others go in session 1.
    const bool multiSession =
        cdio_get_last_session(cdio, &sessionStart) == DRIVER_OP_SUCCESS && sessionStart > 0;
    lsn_t previous = -1;
    for (track_t t = first; t <= last; ++t) {
        const lsn_t start = cdio_get_track_lsn(cdio, t);
        // Starts must rise strictly and lie before the lead-out, so each track is at least one
        // sector long. Tracks already pushed stay in layout when this check fails.
        if (start == CDIO_INVALID_LSN || start < 0 || start <= previous || start >= leadOut) {
            *why = "the track list is damaged (track " + std::to_string(t) + ")";
            return false;
        }
        previous = start;
        TrackLayout track;
        track.number = uint8_t(t);
        track.start = uint32_t(start);
        const bool audio = cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO;
        // These are the Q control bits: 0x04 for a data track, 0x02 when copying is permitted, and
        // 0x01 for pre-emphasis, which is only asked of audio tracks.
        track.control = audio ? 0x00 : 0x04;
        if (cdio_get_track_copy_permit(cdio, t) == CDIO_TRACK_FLAG_TRUE)
            track.control |= 0x02;
        if (audio && cdio_get_track_preemphasis(cdio, t) == CDIO_TRACK_FLAG_TRUE)
            track.control |= 0x01;
        track.session = multiSession && start >= sessionStart ? 2 : 1;
        layout.tracks.push_back(track);
    }
    layout.leadOut = uint32_t(leadOut);
    return true;
}

bool ReadCdioCdText(CdIo_t* cdio, const DiscLayout& layout, CDDA_CDTEXT& text) {
    // Zeroing leaves every unset string empty. It also gives each copy its terminator, since
    // strncpy copies at most one byte less than the field.
    std::memset(&text, 0, sizeof text);
    cdtext_t* cdtext = cdio_get_cdtext(cdio);
    if (!cdtext)
        return false;
    bool any = false;
    auto copy = [&](char* to, const char* from) {
        if (!from || !*from)
            return;
        std::strncpy(to, from, CDDA_CDTEXT_STRING_BYTES - 1);
        // Do not leave half a UTF-8 sequence at the cut.
        size_t n = std::strlen(to);
        // Only a copy that filled the field can have been cut. Trailing continuation bytes
        // (10xxxxxx) are dropped, then the lead byte (11xxxxxx) that started them, and the string
        // ends there.
        if (n == CDDA_CDTEXT_STRING_BYTES - 1) {
            while (n > 0 && (uint8_t(to[n - 1]) & 0xC0) == 0x80)
                --n;
            if (n > 0 && (uint8_t(to[n - 1]) & 0xC0) == 0xC0)
                --n;
            to[n] = 0;
        }
        any = true;
    };
    // Index 0 holds the disc's own title and performer; track entries use the track number as
    // their index.
    copy(text.titles[0], cdtext_get_const(cdtext, CDTEXT_FIELD_TITLE, 0));
    copy(text.performers[0], cdtext_get_const(cdtext, CDTEXT_FIELD_PERFORMER, 0));
    for (const TrackLayout& t : layout.tracks) {
        copy(text.titles[t.number], cdtext_get_const(cdtext, CDTEXT_FIELD_TITLE, t.number));
        copy(text.performers[t.number], cdtext_get_const(cdtext, CDTEXT_FIELD_PERFORMER, t.number));
    }
    return any;
}

int ReadAudioChecked(CdIo_t* cdio, const DiscLayout& layout, uint32_t start, uint32_t count,
                     uint8_t* buffer) {
    if (count == 0)
        return CDDA_OK;
    // The sum is widened to 64 bits so start + count cannot wrap. For example, start 0xFFFFFFF0
    // with count 32 would wrap to 16 in 32 bits and pass the check.
    if (uint64_t(start) + count > layout.leadOut)
        return CDDA_ERR_FAILED; // the lead-out holds no audio
    std::memset(buffer, 0, size_t(count) * CDDA_SECTOR_BYTES);
    // Reads go in pieces of at most 26 sectors, so 60 sectors become 26, 26 and 8. A failing piece
    // ends the call at once, and the sectors not yet read are left zero.
    constexpr uint32_t kPiece = 26;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(kPiece, count - done);
        if (cdio_read_audio_sectors(cdio, buffer + size_t(done) * CDDA_SECTOR_BYTES,
                                    lsn_t(start + done), n) != DRIVER_OP_SUCCESS)
            return CDDA_ERR_FAILED;
        done += n;
    }
    return CDDA_OK;
}

void QuietCdioLog() {
    // Replaces libcdio's handler with one that drops every message.
    cdio_log_set_handler([](cdio_log_level_t, const char*) {});
}

namespace {

// Copies text into to (bytes long) when it has the standard's form, else leaves it empty.
void keepCode(char* text, char* to, size_t bytes, bool isrc) {
    // The field is cleared first, so a rejected or missing code leaves it empty.
    to[0] = '\0';
    if (!text)
        return;
    const size_t length = std::strlen(text);
    // Only an exact length is accepted: the string plus its terminator must fill the field.
    bool ok = length == bytes - 1;
    for (size_t i = 0; ok && i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // ISRC: country (2 letters), registrant (3 letters or digits), year and number
        // (7 digits); MCN: 13 digits, never all zero (a drive's "none").
        ok = isrc ? (i < 2 ? std::isupper(c) : i < 5 ? std::isalnum(c) : std::isdigit(c))
                  : std::isdigit(c) != 0;
    }
    // An MCN made only of "0" characters is rejected, because strspn then spans the whole string.
    if (ok && !isrc)
        ok = std::strspn(text, "0") != length;
    if (ok)
        std::memcpy(to, text, bytes);
    // The string from libcdio is freed whether or not it was kept.
    cdio_free(text);
}

} // namespace

void ReadCdioDiscCodes(CdIo_t* cdio, const DiscLayout& layout, CDDA_DISC_CODES& codes) {
    std::memset(&codes, 0, sizeof codes);
    keepCode(cdio_get_mcn(cdio), codes.mcn, CDDA_MCN_BYTES, false);
    // Track numbers outside 1..CDDA_MAX_TRACKS are skipped, since they would fall outside the isrc
    // table.
    for (const TrackLayout& t : layout.tracks)
        if (t.number >= 1 && t.number <= CDDA_MAX_TRACKS)
            keepCode(cdio_get_track_isrc(cdio, track_t(t.number)), codes.isrc[t.number],
                     CDDA_ISRC_BYTES, true);
}

} // namespace xacdda
