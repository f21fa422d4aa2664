/*
 * Checks tag lookup in the decoding library's records, which hold NUL-terminated key and value
 * strings plus a flag and a length. The tests cover exact-key matching, UTF-8 values, numbers
 * taken from leading digits, ApplyTagRecord filling a song, and flagged-off, cut-short or null
 * records giving empty values.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>

#include "decode/tag_record.h"

namespace vx {
namespace {

// A record over the bytes, as the decoding library hands it out.
struct Record {
    QByteArray bytes;
    XaTagRecord record{};
    explicit Record(const QByteArray& b, uint32_t hasTags = 1) : bytes(b) {
        record.buffer = bytes.data();
        record.hasTags = hasTags;
        record.length = static_cast<uint32_t>(bytes.size());
    }
};

// Each key and each value is followed by a NUL; for example {{"A","b"}} gives the 4 bytes A, NUL,
// b, NUL.
QByteArray pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
    QByteArray out;
    for (const auto& [k, v] : list) {
        out.append(k).append('\0');
        out.append(v).append('\0');
    }
    return out;
}

TEST(TagRecord, FindsValuesByExactKey) {
    // "Titles" comes first, so a match on a prefix would return the wrong value.
    Record r(pairs({{"Titles", "wrong"},
                    {"Title", "Ωμέγα – 東京"},
                    {"Number", "3/12"},
                    {"Category", "Jazz"}}));
    EXPECT_EQ(FindTagValue(&r.record, "Title"), QString::fromUtf8("Ωμέγα – 東京"));
    EXPECT_EQ(FindTagNumber(&r.record, "Number"), 3u);
    EXPECT_EQ(FindTagValue(&r.record, "Category"), "Jazz");
    EXPECT_EQ(FindTagValue(&r.record, "Artist"), "");
    EXPECT_EQ(FindTagNumber(&r.record, "Year"), 0u);

    CSongInfo song;
    song.title = "old";
    ApplyTagRecord(&r.record, song);
    EXPECT_EQ(song.number, 3u);
    EXPECT_EQ(song.genre, "Jazz");
    // A key missing from the record leaves its field empty.
    EXPECT_EQ(song.artist, "");
}

TEST(TagRecord, BadRecordsGiveEmptyValuesAndNeverReadPastTheLength) {
    struct Case {
        const char* what;
        QByteArray bytes;
        uint32_t hasTags;
        uint32_t length; // shorter than the bytes to cut the buffer
    };
    const QByteArray good = pairs({{"Title", "T"}});
    const Case cases[] = {
        {"flag clear", good, 0, uint32_t(good.size())},
        {"empty", QByteArray(), 1, 0},
        {"value cut before its terminator", good, 1, uint32_t(good.size() - 1)},
        {"key without value", QByteArray("Title\0", 6), 1, 6},
        {"key cut", QByteArray("Tit"), 1, 3},
    };
    for (const Case& c : cases) {
        // The bytes after the length are a value that must not be found.
        QByteArray bytes = c.bytes.left(c.length) + QByteArray("X\0", 2);
        Record r(bytes, c.hasTags);
        r.record.length = c.length;
        EXPECT_EQ(FindTagValue(&r.record, "Title"), "") << c.what;
    }
    EXPECT_EQ(FindTagValue(nullptr, "Title"), "");
    EXPECT_EQ(FindTagNumber(nullptr, "Number"), 0u);
}

TEST(TagRecord, NumbersTakeLeadingDigitsOnly) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"7", 7}, {"03", 3}, {"3/12", 3}, {"", 0}, {"x5", 0}, {"99999999999", UINT32_MAX}};
    for (const auto& [text, number] : cases) {
        Record r(pairs({{"Number", text}}));
        EXPECT_EQ(FindTagNumber(&r.record, "Number"), number) << text;
    }
}

} // namespace
} // namespace vx
