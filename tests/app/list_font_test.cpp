// The lists' font block and colours as the settings keep them.

#include <gtest/gtest.h>

#include "app/list_font.h"

namespace vx {
namespace {

TEST(ListFont, RoundTripsAndRefusesBadBlocks) {
    const ListFontSpec font{QStringLiteral("DejaVu Sans"), 13, true, false};
    const QByteArray block = WriteListFont(font);
    // The height is stored negated, so 13 gives the low byte 0xF3. Bold is stored as weight 700,
    // whose low byte is 0xBC.
    ASSERT_EQ(block.size(), kFontBlockBytes);
    EXPECT_EQ(ReadListFont(block), font);
    EXPECT_EQ(uint8_t(block[0]), 0xF3);  // -13, little-endian
    EXPECT_EQ(uint8_t(block[16]), 0xBC); // 700

    // The face name starts at byte 28. An empty name, a name with no terminator, a zero height and
    // INT32_MIN are each refused, and so are blocks that are too short or too long.
    QByteArray noFace = block;
    noFace[28] = '\0';
    QByteArray unterminated = block;
    for (int i = 28; i < 60; ++i)
        unterminated[i] = 'x';
    QByteArray zeroHeight = block;
    zeroHeight[0] = zeroHeight[1] = zeroHeight[2] = zeroHeight[3] = '\0';
    QByteArray huge = block;
    huge[0] = char(0x00);
    huge[1] = char(0x00);
    huge[2] = char(0x00);
    huge[3] = char(0x80); // INT32_MIN: no overflow when negated
    for (const QByteArray& bad :
         {QByteArray(), block.left(59), block + 'x', noFace, unterminated, zeroHeight, huge})
        EXPECT_FALSE(ReadListFont(bad).has_value()) << bad.toHex().toStdString();
}

TEST(ListFont, ColoursAreRgbOrTheThemes) {
    // 0x00336699 holds red 0x99, green 0x66 and blue 0x33. A value with the top bit set, as -1
    // has, gives no RGB.
    EXPECT_EQ(ListColourRgb(0x00336699), 0x996633u); // 0x00BBGGRR
    EXPECT_FALSE(ListColourRgb(int32_t(0x80000008u)).has_value());
    EXPECT_FALSE(ListColourRgb(-1).has_value());
}

} // namespace
} // namespace vx
