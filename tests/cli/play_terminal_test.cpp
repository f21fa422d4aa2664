// What `vexcord-cli play` makes of the keys a terminal sends, of --from, and the line it shows.

#include <gtest/gtest.h>

#include "cli/play_terminal.h"

namespace vx::cli {
namespace {

using K = PlayKey;

TEST(PlayKeys, KeysAndArrowsInOneReadOrSplitAcrossReads) {
    const struct {
        std::vector<std::string> reads;
        std::vector<K> keys;
    } cases[] = {
        {{" np+-q"}, {K::PauseResume, K::Next, K::Previous, K::VolumeUp, K::VolumeDown, K::Quit}},
        {{"\x1b[D\x1b[C"}, {K::Back, K::Forward}},
        {{"\x1bOD"}, {K::Back}},                         // application cursor mode
        {{"\x1b", "[", "C"}, {K::Forward}},              // one byte a read
        {{"x\x1b[A\x1b[1;5Dq"}, {K::Quit}},              // up, ctrl+left: not ours
        {{"\x1b[999999999999C", "n"}, {K::Next}},        // too long: skipped, no hang
        {{"\x1bq"}, {K::Quit}},                          // a lone escape
        {{std::string("\0\xff\x80", 3), "Q"}, {K::Quit}} // other bytes are passed over
    };
    for (const auto& c : cases) {
        PlayKeyReader reader;
        std::vector<K> got;
        for (const std::string& r : c.reads) {
            const auto keys = reader.Feed(r.data(), r.size());
            got.insert(got.end(), keys.begin(), keys.end());
        }
        EXPECT_EQ(got, c.keys) << c.reads.front();
    }
}

TEST(PlayTime, MinutesAndSecondsAsSectors) {
    EXPECT_EQ(ParsePlayTime("00:00"), 0u);
    EXPECT_EQ(ParsePlayTime("01:23"), 83u * 75);
    EXPECT_EQ(ParsePlayTime("9:05"), 545u * 75);
    EXPECT_EQ(ParsePlayTime("99:59"), (99u * 60 + 59) * 75);
    for (const char* bad :
         {"", "1", "1:2", "01:60", "100:00", "-1:00", "1:00x", " 1:00", "\u0661:00", "01.30"})
        EXPECT_FALSE(ParsePlayTime(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(PlayLine, TrackPlayedAndLength) {
    EXPECT_EQ(PlayStatusLine(3, 83 * 75 + 74, 245 * 75), "Track 03  01:23 / 04:05");
    EXPECT_EQ(PlayStatusLine(12, 0, 100 * 60 * 75), "Track 12  00:00 / 100:00");
}

} // namespace
} // namespace vx::cli
