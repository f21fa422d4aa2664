/*
 * Writes window state and bounds through a settings file and reads them back. A normal state
 * stores its bounds, and a maximised state keeps the previous normal bounds. Stored rectangles
 * with no width or negative width, with edges whose difference overflows, larger than a screen or
 * below a given minimum size read back as no bounds.
 */
#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/window_placement.h"
#include "support/temp_home.h"

namespace vx {
namespace {

TEST(WindowPlacement, BoundsRoundTripAndDamagedOnesAreIgnored) {
    TSettings settings(test::MakeTempFolder("placement") + "Vexcord 6.conf");
    // A new settings file holds no bounds, so the bounds field tests false.
    EXPECT_FALSE(ReadWindowPlacement(settings, codes::WindowState, codes::WindowBounds).bounds);

    WriteWindowPlacement(settings, codes::WindowState, codes::WindowBounds, 0,
                         QRect(40, 50, 900, 700));
    auto p = ReadWindowPlacement(settings, codes::WindowState, codes::WindowBounds);
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.bounds, QRect(40, 50, 900, 700));

    // Maximised keeps the last normal bounds.
    WriteWindowPlacement(settings, codes::WindowState, codes::WindowBounds, 1, QRect(0, 0, 5, 5));
    p = ReadWindowPlacement(settings, codes::WindowState, codes::WindowBounds);
    EXPECT_EQ(p.state, 1);
    EXPECT_EQ(p.bounds, QRect(40, 50, 900, 700));

    // The raw key lets damaged rectangles be stored under the same key that ReadWindowPlacement
    // reads.
    const QString code = QString::fromLatin1(codes::WindowBounds.code);
    // The first and third fields act as the horizontal edges here, so 10 and 10 give zero width,
    // and 10 and 5 give a negative one.
    const SettingsRect damaged[] = {{10, 10, 10, 300},              // no width
                                    {10, 10, 5, 300},               // negative
                                    {INT32_MIN, 0, INT32_MAX, 100}, // overflows
                                    {0, 0, 100000, 100}};           // larger than a screen
    for (const SettingsRect& r : damaged) {
        settings.WriteRect(code, r);
        EXPECT_FALSE(ReadWindowPlacement(settings, codes::WindowState, codes::WindowBounds).bounds)
            << r.left << "," << r.right;
    }
    // 300 by 200 would pass on its own, but it is smaller than the 410 by 352 minimum passed as
    // the last argument.
    settings.WriteRect(code, {0, 0, 300, 200});
    EXPECT_FALSE(
        ReadWindowPlacement(settings, codes::WindowState, codes::WindowBounds, QSize(410, 352))
            .bounds); // smaller than the window may be
}

} // namespace
} // namespace vx
