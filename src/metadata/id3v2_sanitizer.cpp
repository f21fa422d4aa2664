/*
 * Rebuilds an ID3v2.2, 2.3 or 2.4 tag as a plain one that id3lib can read. Only the ten kept
 * frames survive, plus TDRC in v2.4. Unsynchronisation is undone, the extended header is skipped,
 * compressed, encrypted or grouped frames are dropped, and v2.4 frames are rewritten in v2.3 form.
 * Id3v2TagSize checks the header and gives the whole tag's size; SanitizedId3v2Tag walks the
 * frames and writes a fresh header with no flags.
 */
#include "metadata/id3v2_sanitizer.h"

#include <array>
#include <string_view>

#include <QString>

namespace vx {
namespace {

constexpr qsizetype kHeaderSize = 10;

constexpr std::array<std::string_view, 10> kKeptFrames = {"TIT2", "TPE1", "TPE2", "TPE3", "TCOM",
                                                          "TALB", "TYER", "TCON", "COMM", "TRCK"};
constexpr std::array<std::string_view, 10> kKeptFramesV22 = {"TT2", "TP1", "TP2", "TP3", "TCM",
                                                             "TAL", "TYE", "TCO", "COM", "TRK"};

uint8_t Byte(QByteArrayView bytes, qsizetype i) {
    return static_cast<uint8_t>(bytes[i]);
}

uint32_t BigEndian(QByteArrayView bytes, qsizetype at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | Byte(bytes, at + i);
    return value;
}

bool SyncSafe(QByteArrayView bytes, qsizetype at) {
    for (int i = 0; i < 4; ++i) {
        if (Byte(bytes, at + i) & 0x80)
            return false;
    }
    return true;
}

// Each of the four bytes gives 7 bits: e.g. 00 00 02 01 reads as 2 × 128 + 1 = 257.
uint32_t SyncSafeValue(QByteArrayView bytes, qsizetype at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 7 | (Byte(bytes, at + i) & 0x7F);
    return value;
}

void AppendSyncSafe(QByteArray& out, uint32_t value) {
    for (int shift = 21; shift >= 0; shift -= 7)
        out.append(static_cast<char>((value >> shift) & 0x7F));
}

void AppendBigEndian(QByteArray& out, uint32_t value, int count) {
    for (int shift = (count - 1) * 8; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
QByteArray Resynchronised(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    // E.g. FF 00 E0 becomes FF E0; a final FF is kept as it is.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out.append(bytes[i]);
        if (Byte(bytes, i) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0')
            ++i;
    }
    return out;
}

bool IsFrameIdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// v2.2 frames have 3-character ids of their own; v2.3 and v2.4 share the 4-character list, and
// only v2.4 adds TDRC.
bool IsKept(QByteArrayView id, int version) {
    const std::string_view name(id.data(), static_cast<size_t>(id.size()));
    if (version == 4 && name == "TDRC")
        return true;
    if (version == 2) {
        for (std::string_view kept : kKeptFramesV22)
            if (kept == name)
                return true;
        return false;
    }
    for (std::string_view kept : kKeptFrames)
        if (kept == name)
            return true;
    return false;
}

// Text frames start with an encoding byte; comments add a language and a description.
bool IsPlausibleContent(QByteArrayView id, QByteArrayView data, int version) {
    // "CO" matches COMM and COM; a comment needs its encoding byte and a 3-byte language. v2.4
    // allows encodings 0-3, earlier versions only 0 and 1.
    const bool comment = id.startsWith("CO");
    if (data.size() < (comment ? 4 : 1))
        return false;
    const uint8_t encoding = Byte(data, 0);
    return encoding <= (version == 4 ? 3 : 1);
}

// Little-endian units behind the FF FE byte-order mark, one pair of bytes per QChar.
QByteArray Utf16WithBom(const QString& text) {
    QByteArray out("\xff\xfe", 2);
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

QString DecodeV24(QByteArrayView bytes, uint8_t encoding) {
    if (encoding == 3)
        return QString::fromUtf8(bytes);
    QString text; // UTF-16 big-endian without BOM
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(Byte(bytes, i) << 8 | Byte(bytes, i + 1))));
    return text;
}

// The end of a NUL-terminated string at the start of bytes and the start of what follows.
std::pair<qsizetype, qsizetype> TerminatedString(QByteArrayView bytes, uint8_t encoding) {
    if (encoding == 0 || encoding == 3) {
        const qsizetype nul = bytes.indexOf('\0');
        return nul < 0 ? std::pair{bytes.size(), bytes.size()} : std::pair{nul, nul + 1};
    }
    // UTF-16 ends at a zero unit, so only pairs at even offsets count; e.g. 41 00 00 41 has no
    // terminator, since the zeros at offsets 1 and 2 straddle two units.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\0')
            return {i, i + 2};
    }
    return {bytes.size(), bytes.size()};
}

// ID3v2.4 text in UTF-8 or UTF-16BE, which id3lib does not read, as UTF-16 with a BOM.
QByteArray AsVersion23Content(QByteArrayView id, QByteArrayView data) {
    const uint8_t encoding = Byte(data, 0);
    // Encodings 0 and 1 are already v2.3 ones and pass unchanged; 2 and 3 become 1.
    if (encoding < 2)
        return data.toByteArray();
    QByteArray out(1, '\x01');
    QByteArrayView rest = data.sliced(1);
    if (id == "COMM") {
        // IsPlausibleContent has required at least 4 bytes for a comment, so the language is
        // there; the description is then re-encoded and given a two-byte NUL terminator.
        out.append(rest.first(3).toByteArray());
        rest = rest.sliced(3);
        const auto [end, next] = TerminatedString(rest, encoding);
        out.append(Utf16WithBom(DecodeV24(rest.first(end), encoding)));
        out.append(2, '\0');
        rest = rest.sliced(next);
    }
    out.append(Utf16WithBom(DecodeV24(rest, encoding)));
    return out;
}

} // namespace

qsizetype Id3v2TagSize(QByteArrayView bytes) {
    if (bytes.size() < kHeaderSize || !bytes.startsWith("ID3"))
        return 0;
    const uint8_t version = Byte(bytes, 3);
    // A revision byte of FF, or a size with any high bit set, means this is not a tag header.
    if (version < 2 || version > 4 || Byte(bytes, 4) == 0xFF || !SyncSafe(bytes, 6))
        return 0;
    const bool footer = version == 4 && (Byte(bytes, 5) & 0x10);
    // E.g. size bytes 00 00 02 01 give 10 + 257 = 267, or 277 with a v2.4 footer.
    return kHeaderSize + SyncSafeValue(bytes, 6) + (footer ? kHeaderSize : 0);
}

QByteArray SanitizedId3v2Tag(QByteArrayView bytes) {
    const qsizetype tagSize = Id3v2TagSize(bytes);
    if (tagSize == 0 || tagSize > bytes.size())
        return {};
    const int version = Byte(bytes, 3);
    const uint8_t flags = Byte(bytes, 5);
    if (version == 2 && (flags & 0x40))
        return {}; // ID3v2.2's whole-tag compression was never defined
    const bool tagUnsync = flags & 0x80;
    const qsizetype bodySize = SyncSafeValue(bytes, 6);

    QByteArray body = bytes.sliced(kHeaderSize, bodySize).toByteArray();
    // Before v2.4 the flag covers the whole body; for v2.4 it is undone frame by frame below.
    if (tagUnsync && version < 4)
        body = Resynchronised(body);

    qsizetype pos = 0;
    if (version >= 3 && (flags & 0x40)) {
        // Extended header: v2.3 counts the size without its own 4 bytes, v2.4 with them.
        if (body.size() < 4)
            return {};
        const qint64 extended =
            version == 3 ? qint64(BigEndian(body, 0, 4)) + 4 : qint64(SyncSafeValue(body, 0));
        // A size below 4 or past the body leaves no frame start to trust, so nothing is returned.
        if (extended < 4 || extended > body.size())
            return {};
        pos = extended;
    }

    const qsizetype idSize = version == 2 ? 3 : 4;
    const qsizetype frameHeaderSize = version == 2 ? 6 : 10;
    QByteArray frames;
    // Stops at the first id with a character outside A-Z and 0-9, or at a frame whose size passes
    // the body's end; frames read up to then are kept.
    while (pos + frameHeaderSize <= body.size()) {
        const QByteArrayView id = QByteArrayView(body).sliced(pos, idSize);
        bool idOk = true;
        for (char c : id)
            idOk = idOk && IsFrameIdChar(c);
        if (!idOk)
            break; // padding or garbage: no frames follow
        qint64 size = 0;
        uint8_t formatFlags = 0;
        if (version == 2) {
            size = BigEndian(body, pos + 3, 3);
        } else {
            // Some writers put plain sizes in v2.4 tags; a size that is not sync-safe is one.
            size = version == 4 && SyncSafe(body, pos + 4) ? SyncSafeValue(body, pos + 4)
                                                           : BigEndian(body, pos + 4, 4);
            formatFlags = Byte(body, pos + 9);
        }
        const qsizetype dataStart = pos + frameHeaderSize;
        if (size > body.size() - dataStart)
            break;
        QByteArray data =
            QByteArrayView(body).sliced(dataStart, static_cast<qsizetype>(size)).toByteArray();
        pos = dataStart + static_cast<qsizetype>(size);

        if (!IsKept(id, version))
            continue;
        // In v2.3 the flag byte's top three bits mark compression, encryption and grouping.
        if (version == 3 && (formatFlags & 0xE0))
            continue; // compressed, encrypted or grouped
        if (version == 4) {
            if (formatFlags & 0x4C)
                continue;             // grouped, compressed or encrypted
            // E.g. a frame flagged 0x01 and 0x02 loses its 4 length bytes and is then
            // resynchronised.
            if (formatFlags & 0x01) { // data length indicator
                if (data.size() < 4)
                    continue;
                data.remove(0, 4);
            }
            if ((formatFlags & 0x02) || tagUnsync)
                data = Resynchronised(data);
        }
        if (!IsPlausibleContent(id, data, version))
            continue;

        if (version == 4) {
            // id3lib reads ID3v2.3; the recording time's year is that version's TYER.
            data = AsVersion23Content(id, data);
            frames.append(id == "TDRC" ? QByteArrayView("TYER") : id);
            // Keeps the year only: 1 + 4 bytes for Latin-1, or 3 + 8 for the encoding byte, 2-byte
            // mark and four UTF-16 units; e.g. "2001-05-03" becomes "2001".
            if (id == "TDRC")
                data.truncate(data[0] == '\x01' ? 3 + 8 : 1 + 4);
        } else {
            frames.append(id.data(), idSize);
        }
        if (version == 2) {
            AppendBigEndian(frames, static_cast<uint32_t>(data.size()), 3);
        } else {
            AppendBigEndian(frames, static_cast<uint32_t>(data.size()), 4);
            // Two zero flag bytes: the rewritten frame claims no compression, encryption or
            // unsynchronisation.
            frames.append(2, '\0');
        }
        frames.append(data);
    }
    // No kept frame means no tag, which ParseId3Tags takes as no ID3v2 data.
    if (frames.isEmpty())
        return {};

    QByteArray tag("ID3");
    // v2.4 input becomes a v2.3 tag, matching the frames rewritten above; revision and flags are
    // zero and the size is sync-safe.
    tag.append(static_cast<char>(version == 4 ? 3 : version));
    tag.append('\0');
    tag.append('\0'); // no flags
    AppendSyncSafe(tag, static_cast<uint32_t>(frames.size()));
    tag.append(frames);
    return tag;
}

} // namespace vx
