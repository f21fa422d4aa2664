/*
 * Checks ParseTrackSelection: comma lists and inclusive ranges of 1 to 99 with spaces allowed;
 * every bad input gives an empty set and "is not a track list".
 */
#include <gtest/gtest.h>

#include "cli/track_selection.h"

namespace {

TEST(TrackSelection, ListsAndRanges) {
    QString error;
    EXPECT_EQ(vx::cli::ParseTrackSelection("1,3-5", error), (std::set<uint32_t>{1, 3, 4, 5}));
    EXPECT_EQ(vx::cli::ParseTrackSelection(" 7 , 2-2,99", error), (std::set<uint32_t>{2, 7, 99}));
    EXPECT_TRUE(error.isEmpty());
    for (const char* bad : {"", "0", "100", "5-3", "a", "1,,2", "1-", "-3", "1-100", "2x"}) {
        QString e;
        EXPECT_TRUE(vx::cli::ParseTrackSelection(bad, e).empty()) << bad;
        EXPECT_TRUE(e.contains("is not a track list")) << bad;
    }
}

} // namespace
