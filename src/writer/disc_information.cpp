/*
 * Turns raw recorder replies into labelled display rows and yes/no decisions, with no device
 * access of its own. DiscInformationRows and DiscIsErasable read the disc information block inside
 * DiscInfoReplies. FullTocTrackRows walks a full TOC reply, DriveInformationRows reads the
 * capabilities page, and EraseRefusal checks the same block the erase dialog gets. Each function
 * first checks that its reply is long enough. If it is not, the function returns rows with empty
 * values, no rows, or an empty string, so a short or missing reply is never indexed past its end.
 */
#include "writer/disc_information.h"

namespace vx {
namespace {

// Big-endian reads at a byte offset. Neither helper checks bounds, so callers check the length
// first.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

uint16_t be16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}

QString yesNo(bool v) {
    return v ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Prints the block count, then minutes/seconds/frames at 4500 blocks a minute and 75 a second:
// 333000 gives "333000 (74/00/00)", and 17850 gives "17850 (03/58/00)".
QString msfOfBlocks(uint32_t n) {
    return QString::asprintf("%u (%02u/%02u/%02u)", n, n / 4500, (n % 4500) / 75, n % 75);
}

// Shortest replies that are decoded. The highest offsets read are 31 in the disc information block
// and 19 in the capabilities page.
constexpr size_t kDiscInfoBytes = 43;
constexpr size_t kCapabilitiesBytes = 22;

} // namespace

InfoRows DiscInformationRows(const DiscInfoReplies& r) {
    const char* names[] = {"Disc Status",
                           "State of last Session",
                           "Erasable",
                           "Number of First Track on Disc",
                           "Number of Sessions",
                           "First Track Number in Last Session",
                           "Last Track Number in Last Session",
                           "Unrestricted Use Disc",
                           "Disc Type",
                           "Disc Identification",
                           "Last Session lead-in Start Time",
                           "Last Possible Start Time for Start of lead-out",
                           "Disc Bar Code",
                           "CD Capacity",
                           "Next Writable Address",
                           "Free Space"};
    // Rows keep the fixed order of names, so the value writes below go by index.
    InfoRows rows;
    for (const char* n : names)
        rows.emplace_back(QString::fromLatin1(n), QString());
    // All sixteen labels come back with empty values when the recorder cannot write or the block
    // is missing or short. The capacity and track info rows then stay empty too, even when those
    // replies came.
    if (!r.canWrite || !r.discInfo || r.discInfo->size() < kDiscInfoBytes)
        return rows;
    const std::vector<uint8_t>& d = *r.discInfo;
    static const char* status[] = {"Empty disc", "Incomplete disc (Appendable)", "Complete", ""};
    static const char* session[] = {"Empty Session", "Incomplete Session", "", "Complete Session"};
    // Byte 2 packs three fields: bits 0-1 are disc status, bits 2-3 are last session state, and
    // bit 4 is erasable. Masking to two bits keeps each index inside its four-entry table, and an
    // empty entry leaves the value blank.
    rows[0].second = QString::fromLatin1(status[d[2] & 3]);
    rows[1].second = QString::fromLatin1(session[(d[2] >> 2) & 3]);
    rows[2].second = yesNo(d[2] & 0x10);
    rows[3].second = QString::number(d[3]);
    rows[4].second = QString::number(d[4]);
    rows[5].second = QString::number(d[5]);
    rows[6].second = QString::number(d[6]);
    // Byte 7 holds flags: bit 5 is unrestricted use, and bits 7 and 6 say whether the
    // identification and bar code fields below are valid.
    rows[7].second = yesNo(d[7] & 0x20);
    // Disc types other than these four values leave the row empty.
    switch (d[8]) {
    case 0x00:
        rows[8].second = QStringLiteral("CD-DA or CD-ROM");
        break;
    case 0x10:
        rows[8].second = QStringLiteral("CD-I");
        break;
    case 0x20:
        rows[8].second = QStringLiteral("CD-ROM XA");
        break;
    case 0xFF:
        rows[8].second = QStringLiteral("Undefined");
        break;
    default:
        break;
    }
    if (d[7] & 0x80)
        rows[9].second = QString::number(be32(d, 12));
    // Lead-in start and last lead-out start are printed as their three raw bytes,
    // minute/second/frame.
    rows[10].second = QString::asprintf("%02u/%02u/%02u", d[17], d[18], d[19]);
    rows[11].second = QString::asprintf("%02u/%02u/%02u", d[21], d[22], d[23]);
    if (d[7] & 0x40) {
        // Eight bytes from offset 24, printed as uppercase hex without leading zeros.
        const uint64_t code = uint64_t(be32(d, 24)) << 32 | be32(d, 28);
        rows[12].second = QString::number(code, 16).toUpper();
    }
    // READ CAPACITY gives the last block's address: the capacity is one block more.
    if (r.lastLba)
        rows[13].second = msfOfBlocks(*r.lastLba + 1);
    if (r.trackInfo) {
        // A blank disc's first writable address lies in the pregap, before block 0.
        const int32_t next = r.trackInfo->first;
        // A negative address prints as plain decimal, e.g. "-150". Otherwise it prints hex, then
        // decimal: 0 gives "00000h (0)" and 1000 gives "003E8h (1000)".
        rows[14].second = next < 0 ? QString::asprintf("%d", next)
                                   : QString::asprintf("%05Xh (%d)", unsigned(next), next);
        rows[15].second = msfOfBlocks(r.trackInfo->second);
    }
    return rows;
}

// Same test as the Erasable row: a writable recorder, a full-length block and bit 4 of byte 2. A
// missing or short block means false.
bool DiscIsErasable(const DiscInfoReplies& r) {
    return r.canWrite && r.discInfo && r.discInfo->size() >= kDiscInfoBytes &&
           ((*r.discInfo)[2] & 0x10);
}

// Each 11-byte descriptor holds the session in byte 0, ADR/control in byte 1, the point in byte 3,
// and the point's minute/second/frame in bytes 8-10.
std::vector<TocTrackRow> FullTocTrackRows(const std::vector<uint8_t>& t) {
    std::vector<TocTrackRow> rows;
    if (t.size() < 4)
        return rows;
    // The reply says how much follows; never read past what arrived.
    const size_t length = std::min<size_t>(be16(t, 0) + 2u, t.size());
    // The length field counts the bytes after itself, hence the +2. A field of 46 gives 48 bytes
    // and (48 - 4) / 11 = 4 descriptors; a trailing partial descriptor is dropped.
    const size_t count = length >= 4 ? (length - 4) / 11 : 0;
    auto d = [&](size_t i) { return &t[4 + 11 * i]; };
    auto frames = [](const uint8_t* e) {
        return uint32_t(e[8]) * 4500 + uint32_t(e[9]) * 75 + e[10];
    };
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = d(i);
        const uint8_t adr = e[1] >> 4, control = e[1] & 0x0F, point = e[3];
        // Only ADR 1 entries with a point below 100 become rows. Points of 100 or more, such as
        // the 0xA2 lead-out entry, serve only as track ends.
        if (point >= 100 || adr != 1)
            continue;
        TocTrackRow row;
        row.session = QString::asprintf("%02u", e[0]);
        row.track = QString::asprintf("%02u", point);
        // Control bit 2 set marks a data track.
        row.mode = control & 0x04 ? QStringLiteral("data") : QStringLiteral("audio");
        row.address = QString::asprintf("%02u:%02u.%02u", e[8], e[9], e[10]);
        // The end is the next track number in the same session, or else that session's 0xA2 entry;
        // both searches ignore ADR. A track with neither keeps an empty length.
        const uint8_t* end = nullptr;
        for (size_t j = 0; j < count && !end; ++j)
            if (d(j)[0] == e[0] && d(j)[3] == point + 1)
                end = d(j);
        for (size_t j = 0; j < count && !end; ++j)
            if (d(j)[0] == e[0] && d(j)[3] == 0xA2)
                end = d(j);
        // An end lying before the start leaves the length empty instead of wrapping. A start of
        // 00:02.00 (150 frames) and an end of 04:00.00 (18000) give 17850 frames, shown as
        // 03:58.00.
        if (end && frames(end) >= frames(e)) {
            const uint32_t n = frames(end) - frames(e);
            row.length = QString::asprintf("%02u:%02u.%02u", n / 4500, (n % 4500) / 75, n % 75);
        }
        rows.push_back(row);
    }
    return rows;
}

// The Driver row is always present; when the page is shorter than kCapabilitiesBytes it is the
// only row.
InfoRows DriveInformationRows(const std::vector<uint8_t>& p, const QString& typeName) {
    InfoRows rows;
    rows.emplace_back(QStringLiteral("Driver"), typeName);
    if (p.size() < kCapabilitiesBytes)
        return rows;
    struct Bit {
        const char* name;
        int byte;
        int bit;
    };
    static const Bit bits[] = {
        {"CD-R Read", 2, 0},
        {"CD-RW Read", 2, 1},
        {"Method 2", 2, 2},
        {"DVD-ROM Read", 2, 3},
        {"DVD-R Read", 2, 4},
        {"DVD-RAM Read", 2, 5},
        {"CD-R Write", 3, 0},
        {"CD-RW Write", 3, 1},
        {"Test Write", 3, 2},
        {"DVD-R Write", 3, 4},
        {"DVD-RAM Write", 3, 5},
        {"Audio Play", 4, 0},
        {"Composite", 4, 1},
        {"Digital Port (1)", 4, 2},
        {"Digital Port (2)", 4, 3},
        {"Mode 2 Form 1", 4, 4},
        {"Mode 2 Form 2", 4, 5},
        {"Multi Session", 4, 6},
        {"BURN-Proof", 4, 7},
        {"CD-DA Commands Supported", 5, 0},
        {"CD-DA Stream is Accurate", 5, 1},
        {"R-W Supported", 5, 2},
        {"R-W Deinterleaved & corrected", 5, 3},
        {"C2 Pointers supported", 5, 4},
        {"ISRC", 5, 5},
        {"UPC", 5, 6},
        {"Read Bar Code", 5, 7},
        {"Lock", 6, 0},
        {"Lock State", 6, 1},
        {"Prevent Jumper", 6, 2},
        {"Eject (Individual or Cartridge)", 6, 3},
    };
    // Each flag is one bit of one page byte: {"Test Write", 3, 2} reads (p[3] >> 2) & 1.
    for (const Bit& b : bits)
        rows.emplace_back(QString::fromLatin1(b.name), yesNo(p[b.byte] >> b.bit & 1));
    // Bits 5-7 of byte 6 pick one of eight entries; the empty entries show as a blank value.
    static const char* loading[] = {
        "Caddy", "Tray", "Popup", "", "Changer w/ changeable discs", "Changer w/ Cartridge",
        "",      ""};
    rows.emplace_back(QStringLiteral("Loading Mechanism Type"),
                      QString::fromLatin1(loading[p[6] >> 5 & 7]));
    static const char* byte7[] = {"Separate volume levels per channel",
                                  "Separate Channel Mute Supported",
                                  "Changer Supports Disc Present reporting",
                                  "S/W Slot Selection (SSS)",
                                  "Side Change Capable",
                                  "P through W in Lead-In"};
    // Bits 0 to 5 of byte 7, in table order.
    for (int i = 0; i < 6; ++i)
        rows.emplace_back(QString::fromLatin1(byte7[i]), yesNo(p[7] >> i & 1));
    // Two-byte big-endian fields: read speed at offset 8, volume levels at 10, buffer size at 12
    // and write speed at 18. Rows follow the order written here, not the offsets.
    rows.emplace_back(QStringLiteral("Maximum Read Speed"),
                      QString::asprintf("%u kBps", be16(p, 8)));
    rows.emplace_back(QStringLiteral("Maximum Write Speed"),
                      QString::asprintf("%u kBps", be16(p, 18)));
    rows.emplace_back(QStringLiteral("Buffer Size"), QString::asprintf("%u kB", be16(p, 12)));
    rows.emplace_back(QStringLiteral("Volume Levels"), QString::asprintf("%u", be16(p, 10)));
    return rows;
}

// The checks run in order, so an empty disc that is not erasable is reported as already empty. A
// missing or short block, or a non-empty erasable disc, returns empty and the erase goes on.
QString EraseRefusal(const std::optional<std::vector<uint8_t>>& d) {
    if (!d || d->size() < kDiscInfoBytes)
        return {};
    if (((*d)[2] & 3) == 0)
        return QStringLiteral("Disc is already empty.");
    if (!((*d)[2] & 0x10))
        return QStringLiteral("Please insert a CD-RW disc.");
    return {};
}

} // namespace vx
