#include <gtest/gtest.h>

#include <vector>

#include "cd_text_check.h"
#include "writer/cd_text_packs.h"

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// A pack's first 16 bytes; the CRC is checked on its own.
Bytes head(const CdTextPack& pack) {
    return Bytes(pack.begin(), pack.begin() + 16);
}

std::vector<CdTextPack> build(const QString& albumTitle, const QString& albumArtist,
                              const std::vector<CdTextTrack>& tracks) {
    std::vector<CdTextPack> packs;
    QString error;
    EXPECT_TRUE(BuildCdTextPacks(albumTitle, albumArtist, tracks, packs, &error))
        << error.toStdString();
    test::ExpectPackCrcs(packs);
    return packs;
}

TEST(CdTextPacks, TheTestsCrcIsCrc16Xmodem) {
    const char check[] = "123456789";
    EXPECT_EQ(test::Crc16Xmodem(reinterpret_cast<const uint8_t*>(check), 9), 0x31C3);
}

// Album "AB" by "X" with one track "C" by "Y": every byte of all five packs.
TEST(CdTextPacks, OneTrackEveryByte) {
    const auto packs = build("AB", "X", {{"C", "Y"}});
    ASSERT_EQ(packs.size(), 5u);
    const std::vector<Bytes> expected = {
        {0x80, 0, 0, 0, 'A', 'B', 0, 'C', 0, 0, 0, 0, 0, 0, 0, 0},
        {0x81, 0, 1, 0, 'X', 0, 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // ISO 8859-1, tracks 1-1, no copyright; one 80h, one 81h pack ...
        {0x8F, 0, 2, 0, 0x00, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0},
        // ... three 8Fh packs; block 0 ends with sequence number 4 ...
        {0x8F, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 0, 0, 0},
        // ... and is in English (09h).
        {0x8F, 2, 4, 0, 0, 0, 0, 0, 0x09, 0, 0, 0, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(head(packs[i]), expected[i]) << "pack " << i;
    }
}

// Byte 1 names the text in which a pack starts, byte 3 how many of its characters came
// before (15 at most); a pack may start on a text's terminating NUL.
TEST(CdTextPacks, TrackNumberAndCharacterPosition) {
    struct Case {
        const char* what;
        QString album;
        QString track1;
        QString track2;
        std::vector<std::pair<int, int>> titlePacks; // track number, character position
    };
    const QString twenty = "ABCDEFGHIJKLMNOPQRST";
    const std::vector<Case> cases = {
        {"20 characters continue at 12", twenty, "t", "u", {{0, 0}, {0, 12}, {2, 1}}},
        {"past 15 written as 15", twenty + twenty, "t", "u", {{0, 0}, {0, 12}, {0, 15}, {0, 15}}},
        {"a pack starting in track 1",
         "Album",
         QString(30, 'x'),
         "u",
         {{0, 0}, {1, 6}, {1, 15}, {1, 15}}},
        {"a pack starting on the album's NUL", "ABCDEFGHIJKL", "t", "u", {{0, 0}, {0, 12}}},
        {"a pack starting on track 2's first byte", "ABCDE", "FGHIJ", "u", {{0, 0}, {2, 0}}},
        {"empty texts", "", "", "", {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto packs = build(c.album, "P", {{c.track1, "Q"}, {c.track2, "R"}});
        std::vector<std::pair<int, int>> seen;
        for (const CdTextPack& p : packs) {
            if (p[0] == kCdTextTitle) {
                seen.emplace_back(p[1], p[3]);
            }
        }
        EXPECT_EQ(seen, c.titlePacks);
    }
}

TEST(CdTextPacks, TextsRunOnAcrossPacksAndEndInZeros) {
    const auto packs = build("ABCDEFGHIJKLMNOPQRST", "P", {{"t", "Q"}});
    ASSERT_GE(packs.size(), 2u);
    EXPECT_EQ(head(packs[1]),
              (Bytes{0x80, 0, 1, 12, 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 0, 't', 0, 0}));
}

// Sequence numbers run over all packs; the size information counts each type and names
// the last sequence number, and the track range.
TEST(CdTextPacks, SizeInformationMatchesThePacks) {
    std::vector<CdTextTrack> tracks;
    for (int i = 1; i <= 12; ++i) {
        tracks.push_back({QString("Title of track %1").arg(i), QString("Artist %1").arg(i)});
    }
    const auto packs = build("An album with a long title", "The band", tracks);
    int titles = 0;
    int performers = 0;
    Bytes info;
    for (size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i][2], i);
        titles += packs[i][0] == kCdTextTitle;
        performers += packs[i][0] == kCdTextPerformer;
        if (packs[i][0] == kCdTextSizeInfo) {
            info.insert(info.end(), packs[i].begin() + 4, packs[i].begin() + 16);
        }
    }
    ASSERT_EQ(info.size(), 36u);
    EXPECT_EQ(info[1], 1);
    EXPECT_EQ(info[2], 12);
    EXPECT_EQ(info[4], titles);
    EXPECT_EQ(info[5], performers);
    EXPECT_EQ(info[19], 3);
    EXPECT_EQ(info[20], packs.size() - 1);
    // Title texts: 27 + 9 × 17 + 3 × 18 = 234 bytes; performers: 9 + 9 × 9 + 3 × 10 = 120.
    EXPECT_EQ(titles, 20);
    EXPECT_EQ(performers, 10);
}

TEST(CdTextPacks, TextsBecomeLatin1) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const QString noBreakSpace(QChar(0xA0));
    const std::vector<Case> cases = {
        {"Café Müller", "Caf\xE9 M\xFCller"},
        {QString::fromUtf8("\xC3\xBF"), "\xFF"}, // ÿ, the last Latin-1 character
        {QString(QChar(0x100)), "?"},            // Ā, the first beyond
        {QString::fromUtf8("日本"), "??"},
        {QString::fromUtf8("\xF0\x9F\x8E\xB5!"), "?!"}, // one character of two UTF-16 units
        {"a\tb\nc", "a b c"},                           // a TAB means "as the track before"
        {QString("a") + QChar(0) + "b", "a b"},         // a NUL would end the text early
        {QString(QChar(0x85)), " "},                    // C1 control
        {noBreakSpace, "\xA0"},
        {QString(159, 'x'), QByteArray(159, 'x')},
        {QString(200, 'x'), QByteArray(159, 'x')},
        {QString(158, 'x') + QString::fromUtf8("日本"), QByteArray(158, 'x') + "?"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CdTextBytes(c.text), c.bytes) << c.text.toStdString();
    }
}

// The pack count of one block stops at 256: 99 tracks fill it exactly with 134 title and
// 119 performer packs.
TEST(CdTextPacks, AtMost256Packs) {
    auto tracks = [](int artistChars) {
        std::vector<CdTextTrack> list;
        for (int i = 0; i < 99; ++i) {
            list.push_back({QString(15, QChar('a' + i % 26)), QString(artistChars, 'b')});
        }
        return list;
    };
    const QString albumTitle(15, 'T');
    // Titles: 100 × 16 = 1600 bytes, 134 packs. Performers: 42 + 99 × 14 = 1428, 119 packs.
    const auto full = build(albumTitle, QString(41, 'B'), tracks(13));
    ASSERT_EQ(full.size(), 256u);
    EXPECT_EQ(full.back()[2], 255);
    EXPECT_EQ(full[full.size() - 2][4 + 20 - 12], 255); // last sequence number of block 0

    std::vector<CdTextPack> packs(1);
    QString error;
    EXPECT_FALSE(BuildCdTextPacks(albumTitle, QString(42, 'B'), tracks(13), packs, &error));
    EXPECT_TRUE(error.contains("need 257 packs")) << error.toStdString();
    EXPECT_EQ(packs.size(), 1u);

    // The longest texts of 99 tracks would need 2,671 packs.
    std::vector<CdTextTrack> longest(99, {QString(500, 'x'), QString(500, 'y')});
    EXPECT_FALSE(BuildCdTextPacks(QString(500, 'x'), QString(500, 'y'), longest, packs, &error));
    EXPECT_TRUE(error.contains("need 2671 packs")) << error.toStdString();
}

TEST(CdTextPacks, RefusesNoTracksAndMoreThan99) {
    std::vector<CdTextPack> packs;
    QString error;
    EXPECT_FALSE(BuildCdTextPacks("A", "B", {}, packs, &error));
    EXPECT_TRUE(error.contains("no tracks")) << error.toStdString();
    const std::vector<CdTextTrack> hundred(100, {"t", "a"});
    EXPECT_FALSE(BuildCdTextPacks("A", "B", hundred, packs, &error));
    EXPECT_TRUE(error.contains("at most 99 tracks, not 100")) << error.toStdString();
    EXPECT_TRUE(packs.empty());
}

} // namespace
} // namespace vx
