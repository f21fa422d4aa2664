/*
 * Checks the genre table in three ways: against the list id3lib carries, by name-to-number and
 * number-to-name lookups, and through the sorted name list. Valid numbers run from 0 to
 * kGenreCount minus 1, and everything outside that range gives an empty name.
 */
#include <gtest/gtest.h>

#include <id3/globals.h>

#include "metadata/genre_table.h"

namespace {

// id3lib carries the same published list, with one spelling corrected (67).
TEST(GenreTable, MatchesThePublishedListAsId3libHoldsIt) {
    for (int i = 0; i < vx::kGenreCount; ++i) {
        // Index 67 is checked on its own below, since the table keeps the spelling "Psychadelic".
        if (i == 67)
            continue;
        EXPECT_EQ(vx::GenreName(i), QString::fromLatin1(ID3_v1_genre_description[i])) << i;
    }
    EXPECT_EQ(vx::GenreName(67), "Psychadelic");
}

TEST(GenreTable, NameToNumber) {
    // Names match in any letter case but otherwise exactly. A trailing space, the other spelling
    // and names absent from the table all give -1.
    const struct {
        const char* name;
        int number;
    } rows[] = {
        {"Blues", 0},        {"Rock", 17},
        {"rock", 17},        {"ROCK", 17},
        {"Pop/Funk", 62},    {"Psychadelic", 67},
        {"Psychedelic", -1}, {"Bebob", 85},
        {"Dance Hall", 125}, {"Hardcore Techno", -1},
        {"Goa", -1},         {"", -1},
        {"Rock ", -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(vx::GenreNumber(QString::fromUtf8(row.name)), row.number) << row.name;
}

TEST(GenreTable, NumberToNameOnlyInsideTheTable) {
    EXPECT_EQ(vx::GenreName(0), "Blues");
    EXPECT_EQ(vx::GenreName(125), "Dance Hall");
    // 125 is the last entry, so 126 is the first number past the end.
    EXPECT_TRUE(vx::GenreName(126).isEmpty());
    EXPECT_TRUE(vx::GenreName(-1).isEmpty());
    EXPECT_TRUE(vx::GenreName(255).isEmpty());
}

TEST(GenreTable, SortedListHoldsEveryNameOnceInOrder) {
    const QStringList sorted = vx::GenreNamesSorted();
    ASSERT_EQ(sorted.size(), vx::kGenreCount);
    EXPECT_EQ(sorted.front(), "A capella");
    EXPECT_EQ(sorted.back(), "Vocal");
    // Strictly increasing order also rules out duplicates. With the size equal to kGenreCount and
    // every name present, each name appears exactly once.
    for (qsizetype i = 1; i < sorted.size(); ++i)
        EXPECT_LT(sorted[i - 1].compare(sorted[i], Qt::CaseInsensitive), 0) << i;
    for (int i = 0; i < vx::kGenreCount; ++i)
        EXPECT_TRUE(sorted.contains(vx::GenreName(i))) << i;
}

} // namespace
