/*
 * Tests the CDDB protocol helpers by feeding each one fixed input and comparing its exact string
 * or list result. Covered are the script address, the query and read URLs with their hello
 * arguments, the parsing of query replies and reply codes, the proxy text and the spinner text.
 * tenTrackDisc supplies the one disc whose offsets and length the query URL must carry.
 */
#include <gtest/gtest.h>

#include "metadata/freedb_lookup.h"
#include "metadata/freedb_protocol.h"

namespace vx {
namespace {

// Ten tracks whose starts are not plain multiples of 15000, so the query must print each offset as
// its own number.
FreedbDisc tenTrackDisc() {
    FreedbDisc disc;
    disc.discId = 0x7c0bc10a;
    // The first start is 0 and each later one gains 32, giving 0, 15032, 30032, up to 135032.
    for (uint32_t i = 0; i < 10; ++i)
        disc.trackStarts.push_back(i * 15000 + (i ? 32 : 0));
    disc.leadOut = 151234;
    return disc;
}

TEST(FreedbProtocol, QueryCarriesEveryOffsetAndTheLength) {
    // A host without a port gets ":80" before the path, while a host that names a port keeps it
    // unchanged.
    const QString base = FreedbScriptUrl("gnudb.gnudb.org", "/~cddb/cddb.cgi");
    EXPECT_EQ(base, "gnudb.gnudb.org:80/~cddb/cddb.cgi");
    EXPECT_EQ(FreedbScriptUrl("127.0.0.1:8880", "/x"), "127.0.0.1:8880/x");
    // In the query each offset is the track start plus 150, so 15032 gives 15182. The last number
    // is 2018, which equals (151234 + 150) / 75 rounded down. The "@" of the address becomes "+",
    // splitting it into user and host.
    const QString url = BuildQueryUrl(base, tenTrackDisc(), "jane@example.org");
    EXPECT_EQ(url, "gnudb.gnudb.org:80/~cddb/cddb.cgi?cmd=cddb+query+7c0bc10a+10+"
                   "150+15182+30182+45182+60182+75182+90182+105182+120182+135182+2018"
                   "&hello=jane+example.org+Vexcord+6.2.0.1&proto=6");
}

TEST(FreedbProtocol, HelloComesFromTheUsersAddressOrTheBuiltInOne) {
    struct Case {
        const char* email;
        const char* hello;
    };
    // An empty address falls back to the built-in one, and an address without "@" gets the host
    // "unknown". Spaces and "&" are percent-encoded so they cannot end the hello argument early.
    const Case cases[] = {
        {"jane@example.org", "&hello=jane+example.org+Vexcord+6.2.0.1&proto=6"},
        {"", "&hello=vexcord+vexcord.example+Vexcord+6.2.0.1&proto=6"},
        {"nobody", "&hello=nobody+unknown+Vexcord+6.2.0.1&proto=6"},
        {"a b&c@x y", "&hello=a%20b%26c+x%20y+Vexcord+6.2.0.1&proto=6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelloArguments(c.email), c.hello) << c.email;
    // The read URL takes the category and disc id of the entry and ignores its title.
    EXPECT_EQ(BuildReadUrl("h:80/~cddb/cddb.cgi", {"rock", "0a0b0c0d", "T"}, "u@h"),
              "h:80/~cddb/cddb.cgi?cmd=cddb+read+rock+0a0b0c0d&hello=u+h+Vexcord+6.2.0.1&proto=6");
}

TEST(FreedbProtocol, QueryRepliesGiveTheirMatches) {
    using E = std::vector<FreedbEntry>;
    // A 200 reply carries its single match on the status line itself, as category, disc id, then
    // the rest as title.
    EXPECT_EQ(ParseQueryReply("200 rock 7c0bc10a Artist / Album\r\n"),
              (E{{"rock", "7c0bc10a", "Artist / Album"}}));
    // A 211 list runs until the "." line and ignores anything after it. Entries may end in CR LF
    // or a bare LF, and a title may be one word.
    EXPECT_EQ(ParseQueryReply("211 Found inexact matches, list follows\r\n"
                              "rock 7c0bc10a A / B\r\n"
                              "misc 7c0bc10b C / D\n"
                              "jazz 7c0bc10c E\r\n"
                              ".\r\n"
                              "blues 00000001 after the end\r\n"),
              (E{{"rock", "7c0bc10a", "A / B"},
                 {"misc", "7c0bc10b", "C / D"},
                 {"jazz", "7c0bc10c", "E"}}));
    // A 210 list is parsed even when the last line has no line end and no "." follows.
    EXPECT_EQ(ParseQueryReply("210 Found exact matches\nrock 7c0bc10a A / B"),
              (E{{"rock", "7c0bc10a", "A / B"}}));
    // Each of these yields no entries: codes that are not matches, replies too short to hold a
    // code or fields, and a category with "&" or a disc id with "/".
    for (const char* none :
         {"202 No match for disc ID 7c0bc10a.\r\n", "500 Command syntax error", "", "20", "xyz",
          "200", "200 ", "211 list\r\nrock&x=1 id T\r\n.\r\n", "211 list\r\nrock id/../x T\r\n"})
        EXPECT_TRUE(ParseQueryReply(none).empty()) << none;
    // FreedbReplyCode reads the leading three digits and gives -1 when any of them is not a digit.
    EXPECT_EQ(FreedbReplyCode("202 No match"), 202);
    EXPECT_EQ(FreedbReplyCode("2x2"), -1);
}

TEST(FreedbProtocol, ProxyTextCarriesWhatIsSet) {
    // The text is empty when the proxy is off or has no host. A password is dropped when there is
    // no user, and the user goes before "@" with ":password" only when both are set.
    EXPECT_EQ(ProxyText(false, "proxy:3128", "u", "p"), "");
    EXPECT_EQ(ProxyText(true, "", "u", "p"), "");
    EXPECT_EQ(ProxyText(true, "proxy:3128", "", "p"), "proxy:3128");
    EXPECT_EQ(ProxyText(true, "proxy:3128", "u", ""), "u@proxy:3128");
    EXPECT_EQ(ProxyText(true, "proxy:3128", "u", "p"), "u:p@proxy:3128");
}

TEST(FreedbProtocol, ProgressTextTurnsTheSpinner) {
    // Four characters turn in a cycle, so ticks 4 and 8 repeat tick 0.
    const char* expected[] = {"-", "\\", "|", "/", "-", "\\", "|", "/", "-"};
    for (unsigned tick = 0; tick < 9; ++tick)
        EXPECT_EQ(FreedbProgressText(tick),
                  QStringLiteral("%1 Retrieving freedb data %1").arg(expected[tick]));
}

} // namespace
} // namespace vx
