/*
 * Parses and builds the database's binary reply: pressings back to back, each a 13-byte header
 * followed by 9 bytes per track, all little-endian. ParseArReply checks the remaining length
 * before every read and refuses any pressing whose track count or ids differ from the disc's.
 * EncodeArReply writes the same layout.
 */
#include "metadata/accuraterip_db.h"

namespace vx {

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A refusal holds only the message, with no pressings.
ArReply refuse(const QString& why) {
    ArReply r;
    r.error = QStringLiteral("The AccurateRip reply is damaged: %1. Try again later.").arg(why);
    return r;
}

} // namespace

ArReply ParseArReply(std::span<const uint8_t> bytes, const ArDiscIds& disc) {
    if (bytes.empty())
        return refuse(QStringLiteral("it is empty"));
    if (bytes.size() > kMaxArReplyBytes)
        return refuse(QStringLiteral("it has %1 bytes, more than the %2 a disc's file can have")
                          .arg(bytes.size())
                          .arg(kMaxArReplyBytes));
    ArReply reply;
    size_t at = 0;
    // The loop ends only when the bytes are used up exactly, so a stray tail is reported as a
    // header that is cut short.
    while (at < bytes.size()) {
        const size_t number = reply.pressings.size() + 1;
        if (number > kMaxArPressings)
            return refuse(QStringLiteral("it has more than %1 pressings").arg(kMaxArPressings));
        // at is below size here, so the subtraction cannot wrap.
        if (bytes.size() - at < kArPressingHeaderBytes)
            return refuse(QStringLiteral("pressing %1 is cut short in its header").arg(number));
        const uint8_t* h = bytes.data() + at;
        // The track count is a single byte, so it ranges from 0 to 255.
        const uint32_t tracks = h[0];
        ArPressing p;
        p.id1 = le32(h + 1);
        p.id2 = le32(h + 5);
        p.freedbId = le32(h + 9);
        if (tracks != disc.audioTracks)
            return refuse(QStringLiteral("pressing %1 has %2 tracks, the disc has %3")
                              .arg(number)
                              .arg(tracks)
                              .arg(disc.audioTracks));
        if (p.id1 != disc.id1 || p.id2 != disc.id2 || p.freedbId != disc.freedbId)
            return refuse(QStringLiteral("pressing %1 is for another disc").arg(number));
        at += kArPressingHeaderBytes;
        // Each track needs 9 bytes; for example, a 10-track pressing needs 90 bytes after its
        // header.
        if (bytes.size() - at < size_t(tracks) * kArTrackEntryBytes)
            return refuse(QStringLiteral("pressing %1 is cut short in its tracks").arg(number));
        p.tracks.reserve(tracks);
        for (uint32_t t = 0; t < tracks; ++t, at += kArTrackEntryBytes) {
            const uint8_t* e = bytes.data() + at;
            // Each entry is a confidence byte at offset 0, the checksum at offset 1 and the
            // frame-450 checksum at offset 5.
            p.tracks.push_back({e[0], le32(e + 1), le32(e + 5)});
        }
        reply.pressings.push_back(std::move(p));
    }
    return reply;
}

std::vector<uint8_t> EncodeArReply(const std::vector<ArPressing>& pressings) {
    std::vector<uint8_t> out;
    for (const ArPressing& p : pressings) {
        // Writes the count, confidence and word fields in the same order ParseArReply reads them.
        out.push_back(uint8_t(p.tracks.size()));
        putLe32(out, p.id1);
        putLe32(out, p.id2);
        putLe32(out, p.freedbId);
        for (const ArTrackEntry& e : p.tracks) {
            out.push_back(uint8_t(e.confidence));
            putLe32(out, e.checksum);
            putLe32(out, e.frame450);
        }
    }
    return out;
}

} // namespace vx
