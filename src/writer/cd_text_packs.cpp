/*
 * Turns an album title, an album artist and per-track titles and artists into CD-Text packs. Each
 * field becomes a stream of texts, album first, each terminated by NUL. Each stream is cut into
 * 12-byte payloads tagged with the text that holds their first byte. Title packs come first, then
 * performer packs, then three size-information packs. Sequence numbers run on across all of them,
 * and a CRC is added to every pack last.
 */
#include "writer/cd_text_packs.h"

#include <QList>
#include <algorithm>

#include "writer/track_table.h"

namespace vx {
namespace {

constexpr int kTextBytesPerPack = 12;
constexpr int kSizeInfoPacks = 3;
constexpr int kMaxCharPosition = 15;
constexpr uint8_t kCharCodeLatin1 = 0x00;
constexpr uint8_t kLanguageEnglish = 0x09;

bool fail(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
    return false;
}

// One pack type's texts end to end, each with its terminating NUL, and where each starts.
struct TextStream {
    QByteArray bytes;
    std::vector<int> starts; // index = track number, 0 = album
};

// starts[i] is the byte offset where text i begins: 0 for the album, then track 1 onward.
TextStream makeStream(const QString& album, std::span<const CdTextTrack> tracks,
                      QString CdTextTrack::*field) {
    TextStream s;
    auto add = [&s](const QString& text) {
        s.starts.push_back(static_cast<int>(s.bytes.size()));
        s.bytes.append(CdTextBytes(text));
        s.bytes.append('\0');
    };
    add(album);
    for (const CdTextTrack& t : tracks) {
        add(t.*field);
    }
    return s;
}

// Rounds up. Example: 25 bytes need 3 packs.
int packsFor(const TextStream& s) {
    return (static_cast<int>(s.bytes.size()) + kTextBytesPerPack - 1) / kTextBytesPerPack;
}

// Example: with 20 bytes and starts {0, 10}, pack 0 (offset 0) belongs to the album at position 0.
// Pack 1 (offset 12) lands in track 1's text at position 2 and carries its last 8 bytes, with the
// rest left zero. Since starts[0] is 0, upper_bound never returns begin, so track is at least 0.
void appendTextPacks(uint8_t type, const TextStream& s, std::vector<CdTextPack>& packs) {
    const int count = packsFor(s);
    for (int p = 0; p < count; ++p) {
        const int offset = p * kTextBytesPerPack;
        // The text in which this pack's first byte lies (a pack may start on its NUL).
        const auto next = std::upper_bound(s.starts.begin(), s.starts.end(), offset);
        const int track = static_cast<int>(next - s.starts.begin()) - 1;
        const int placed = offset - s.starts[track];
        CdTextPack pack{};
        pack[0] = type;
        pack[1] = static_cast<uint8_t>(track);
        // The sequence number continues from the packs already present, across pack types.
        pack[2] = static_cast<uint8_t>(packs.size());
        pack[3] = static_cast<uint8_t>(std::min(placed, kMaxCharPosition));
        const int n = std::min(kTextBytesPerPack, static_cast<int>(s.bytes.size()) - offset);
        std::copy_n(s.bytes.constData() + offset, n, pack.begin() + 4);
        packs.push_back(pack);
    }
}

// The pack count of each type goes into byte 4 + (type − 80h): titles at 4, performers at 5, size
// info at 19.
void appendSizeInfo(int trackCount, int titlePacks, int performerPacks,
                    std::vector<CdTextPack>& packs) {
    std::array<uint8_t, kSizeInfoPacks * kTextBytesPerPack> info{};
    info[0] = kCharCodeLatin1;
    info[1] = 1; // first track
    info[2] = static_cast<uint8_t>(trackCount);
    info[3] = 0; // copyright flags
    info[4 + (kCdTextTitle - 0x80)] = static_cast<uint8_t>(titlePacks);
    info[4 + (kCdTextPerformer - 0x80)] = static_cast<uint8_t>(performerPacks);
    info[4 + (kCdTextSizeInfo - 0x80)] = kSizeInfoPacks;
    // Last sequence number of blocks 0-7, then their language codes.
    info[20] = static_cast<uint8_t>(packs.size() + kSizeInfoPacks - 1);
    info[28] = kLanguageEnglish;
    for (int i = 0; i < kSizeInfoPacks; ++i) {
        CdTextPack pack{};
        pack[0] = kCdTextSizeInfo;
        pack[1] = static_cast<uint8_t>(i);
        pack[2] = static_cast<uint8_t>(packs.size());
        std::copy_n(info.begin() + i * kTextBytesPerPack, kTextBytesPerPack, pack.begin() + 4);
        packs.push_back(pack);
    }
}

} // namespace

// The length check comes before each append, so the output never exceeds kMaxCdTextChars.
QByteArray CdTextBytes(const QString& text) {
    QByteArray out;
    for (const char32_t c : text.toUcs4()) {
        if (out.size() == kMaxCdTextChars) {
            break;
        }
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            out.append(' ');
        } else if (c > 0xFF) {
            out.append('?');
        } else {
            out.append(static_cast<char>(c));
        }
    }
    return out;
}

bool BuildCdTextPacks(const QString& albumTitle, const QString& albumArtist,
                      std::span<const CdTextTrack> tracks, std::vector<CdTextPack>& packs,
                      QString* error) {
    if (tracks.empty()) {
        return fail(error, QStringLiteral("There are no tracks for the CD-Text."));
    }
    if (tracks.size() > static_cast<size_t>(kMaxRecordedTracks)) {
        return fail(error, QStringLiteral("CD-Text describes at most %1 tracks, not %2.")
                               .arg(kMaxRecordedTracks)
                               .arg(tracks.size()));
    }
    const TextStream titles = makeStream(albumTitle, tracks, &CdTextTrack::title);
    const TextStream performers = makeStream(albumArtist, tracks, &CdTextTrack::artist);
    const int titlePacks = packsFor(titles);
    const int performerPacks = packsFor(performers);
    const int total = titlePacks + performerPacks + kSizeInfoPacks;
    // Example: 200 title packs and 60 performer packs, plus 3, make 263, which is more than 256
    // and is refused.
    if (total > kMaxCdTextPacks) {
        return fail(error, QStringLiteral("The titles and artists are too long for CD-Text: "
                                          "they need %1 packs, and a CD holds %2. Shorten "
                                          "them or record without CD-Text.")
                               .arg(total)
                               .arg(kMaxCdTextPacks));
    }
    std::vector<CdTextPack> built;
    built.reserve(total);
    appendTextPacks(kCdTextTitle, titles, built);
    appendTextPacks(kCdTextPerformer, performers, built);
    appendSizeInfo(static_cast<int>(tracks.size()), titlePacks, performerPacks, built);
    // The CRC goes into bytes 16 and 17, high byte first. packs is replaced only once everything
    // is built.
    for (CdTextPack& pack : built) {
        const uint16_t crc = CdTextPackCrc(pack);
        pack[16] = static_cast<uint8_t>(crc >> 8);
        pack[17] = static_cast<uint8_t>(crc & 0xFF);
    }
    packs = std::move(built);
    return true;
}

} // namespace vx
