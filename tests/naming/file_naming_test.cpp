/*
 * Tests how a file name template and a song's tags become a relative name that uses backslash as
 * the folder separator. Each NameCase row runs through the parameterised ExpandTemplate test and
 * is named by its name field. The rows cover placeholder case, reserved characters, replacements,
 * lower-casing, trimming and number padding. Separate tests cover the Latin-1 letter helpers and
 * the cleanup of reserved characters and separators.
 */
#include <gtest/gtest.h>

#include "naming/file_naming.h"
#include "naming/latin_letters.h"

namespace {

using namespace vx;

CSongInfo acdc() {
    CSongInfo s;
    s.artist = "AC/DC";
    s.album = "Live: 1991";
    s.title = "Why?";
    s.number = 1;
    return s;
}

// With these two entries set and convertSpaces on, the slash in 'AC/DC' becomes '-' and each space
// '_', as the Replacements row shows.
NamingOptions dashUnderscore() {
    NamingOptions o;
    o.table.replacements[0] = "-";
    o.table.replacements[8] = "_";
    o.convertSpaces = true;
    return o;
}

struct NameCase {
    const char* name;
    QString tmpl;
    CSongInfo song;
    NamingOptions options;
    QString expected;
};

// Lets gtest print a case by its name instead of dumping the whole struct.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class ExpandTemplate : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExpandTemplate, GivesTheExpectedName) {
    const NameCase& c = GetParam();
    EXPECT_EQ(ExpandFileNameTemplate(c.tmpl, c.song, c.options), c.expected);
}

CSongInfo song(const char* artist, const char* album, const char* title, uint32_t number) {
    CSongInfo s;
    s.artist = QString::fromUtf8(artist);
    s.album = QString::fromUtf8(album);
    s.title = QString::fromUtf8(title);
    s.number = number;
    return s;
}

CSongInfo withYearGenre() {
    CSongInfo s = song("A", "B", "C", 7);
    s.year = "1999";
    s.genre = "Rock";
    return s;
}

NamingOptions lower() {
    NamingOptions o;
    o.lowerCase = true;
    o.table.replacements[4] = "X"; // replacement keeps its own case
    return o;
}

// The first row traces the defaults: '/', ':' and '?' are removed, <Number> pads 1 to '01', and
// placeholder names match in any letter case. A number of 100 or more is not padded.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandTemplate,
    ::testing::Values(
        NameCase{"MixedCasePlaceholders",
                 "<Artist> - <ALBUM>\\<Number>. <title>",
                 acdc(),
                 {},
                 "ACDC - Live 1991\\01. Why"},
        NameCase{"Replacements", "<Artist> - <ALBUM>\\<Number>. <title>", acdc(), dashUnderscore(),
                 "AC-DC_-_Live_1991\\01._Why"},
        NameCase{"EmptyArtistAlbumUseWords",
                 "<artist> - <album>\\<number>. <title>",
                 song("", "", "Title", 1),
                 {},
                 "artist - album\\01. Title"},
        NameCase{"DotAndSpaceBeforeSeparator",
                 "<album>\\<number>",
                 song("", "Vol. 2. ", "", 1),
                 {},
                 "Vol. 2\\01"},
        NameCase{"BackslashRunCollapses", "a\\\\\\b", song("", "", "", 1), {}, "a\\b"},
        NameCase{
            "ForwardSlashSeparatesFolders", "<artist>/<title>", song("X", "", "T", 1), {}, "X\\T"},
        NameCase{"UnknownPlaceholderStaysLiteral", "<foo>", song("", "", "", 1), {}, "foo"},
        NameCase{"TrailingLessThan", "<title><", song("", "", "T", 1), {}, "T"},
        NameCase{"YearGenreNumber", "<year> <genre> <number>", withYearGenre(), {}, "1999 Rock 07"},
        NameCase{"NumberAboveNinetyNine", "<number>", song("", "", "", 100), {}, "100"},
        NameCase{
            "EmptyTemplateGivesBareTitle", "", song("", "", "Why? / Not", 1), {}, "Why? / Not"},
        NameCase{"LowerCase", "<artist>:<title>", song("ÄBC", "", "ÉX", 1), lower(), "äbcXéx"},
        NameCase{"LeadingTrailingSpacesTrimmed", "  <title>  ", song("", "", "T", 1), {}, "T"},
        NameCase{
            "ControlCharactersAtEdgesTrimmed", "<title>", song("", "", "\tT\x01", 1), {}, "T"}),
    [](const auto& info) { return std::string(info.param.name); });

// Letters are ASCII plus Latin-1 letters other than U+00D0, U+00DE, U+00DF, U+00F0, U+00FE and
// U+00FF; the signs U+00D7 and U+00F7 and anything above U+00FF are also excluded. ToUpperLatin
// leaves the tested exclusions as they are.
TEST(LatinLetters, LetterRangesAndUpperCase) {
    for (char16_t c :
         {u'a', u'Z', u'\u00C0', u'\u00CF', u'\u00D1', u'\u00DD', u'\u00E0', u'\u00FD', u'\u00F8'})
        EXPECT_TRUE(IsLatinLetter(QChar(c))) << int(c);
    for (char16_t c : {u'1', u' ', u'\'', u'\u00D0', u'\u00D7', u'\u00DE', u'\u00DF', u'\u00F0',
                       u'\u00F7', u'\u00FE', u'\u00FF', u'\u0100', u'\u03B1'})
        EXPECT_FALSE(IsLatinLetter(QChar(c))) << int(c);
    EXPECT_EQ(ToUpperLatin(QChar(u'\u00E0')), QChar(u'\u00C0'));
    EXPECT_EQ(ToUpperLatin(QChar(u'\u00FD')), QChar(u'\u00DD'));
    EXPECT_EQ(ToUpperLatin(QChar(u'q')), QChar(u'Q'));
    for (char16_t same : {u'\u00F0', u'\u00FE', u'\u00DF', u'\u00FF', u'\u00F7', u'1'})
        EXPECT_EQ(ToUpperLatin(QChar(same)), QChar(same));
}

// A colon survives only after a single leading letter and before a backslash. '*', '?', the quote,
// '|', '<', '>' and '/' are removed.
TEST(ReservedCharacters, DriveColonSurvivesOnlyAsADrivePrefix) {
    EXPECT_EQ(RemoveReservedCharacters("D:\\x:y"), QStringLiteral("D:\\xy"));
    EXPECT_EQ(RemoveReservedCharacters("D:x"), QStringLiteral("Dx"));
    EXPECT_EQ(RemoveReservedCharacters("1:\\x"), QStringLiteral("1\\x"));
    EXPECT_EQ(RemoveReservedCharacters("a*b?c\"d|e<f>g/h"), QStringLiteral("abcdefgh"));
}

TEST(ReservedCharacters, TidyLeavesTheEndAlone) {
    // Dots and spaces just before a backslash are trimmed. The end of the text, including a final
    // backslash or a trailing '. ', is kept.
    EXPECT_EQ(TidyFolderSeparators("a. .\\b. "), QStringLiteral("a\\b. "));
    EXPECT_EQ(TidyFolderSeparators("..\\x"), QStringLiteral("\\x"));
    EXPECT_EQ(TidyFolderSeparators("x\\"), QStringLiteral("x\\"));
}

} // namespace
