/*
 * Checks the pure rules behind the DSP option controls. They decide which dependent fields each
 * check box enables, and how the fade, silence and normalize-percent text fields are parsed,
 * clamped and formatted. They also pack the channel option into one byte. Each test builds its
 * inputs directly and compares the results, so no host, dialog or settings are involved.
 */
#include <gtest/gtest.h>

#include "encode/dsp_option_rules.h"

namespace {

using namespace vx;

TEST(DspOptionRules, DependentControlsFollowTheirBoxes) {
    DspChecks c;
    DspEnables e = DspControlEnables(c);
    // A default DspChecks leaves every dependent control disabled, and the test relies on that
    // before turning boxes on one at a time.
    EXPECT_FALSE(e.normPercent || e.fadeInValue || e.fadeOutValue || e.keepBoxes ||
                 e.leadingValue || e.trailingValue || e.whichChannel);
    c.normalize = true;
    EXPECT_TRUE(DspControlEnables(c).normPercent);
    c.normalizeEnabled = false; // single-file on-the-fly copy
    EXPECT_FALSE(DspControlEnables(c).normPercent);

    // Keep-leading and keep-trailing alone enable nothing: their boxes and values stay off until
    // strip silence is also checked.
    c.keepLeading = c.keepTrailing = true;
    e = DspControlEnables(c);
    EXPECT_FALSE(e.keepBoxes);
    EXPECT_FALSE(e.leadingValue) << "needs strip silence too";
    c.stripSilence = true;
    e = DspControlEnables(c);
    EXPECT_TRUE(e.keepBoxes && e.leadingValue && e.trailingValue);
    // With strip silence on, each value field follows only its own box.
    c.keepTrailing = false;
    EXPECT_FALSE(DspControlEnables(c).trailingValue);

    c.fadeIn = c.channel = true;
    e = DspControlEnables(c);
    EXPECT_TRUE(e.fadeInValue && e.whichChannel);
    EXPECT_FALSE(e.fadeOutValue);
}

TEST(DspOptionRules, FadeFieldIsClampedTenths) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Values are tenths of a second clamped to 1..600. Text below range, negative or unparsable
    // shows 0.1, and text above range shows 60.0. Extra decimals are cut (2.55 gives 2.5), a
    // leading space is accepted, and parsing stops at the first non-number character (0.9x gives
    // 0.9).
    const Case cases[] = {
        {"2.0", "2.0"},  {"0.0", "0.1"}, {"75.0", "60.0"},  {"60.1", "60.0"},
        {"3", "3.0"},    {"3.7", "3.7"}, {" 12.5", "12.5"}, {"2.55", "2.5"},
        {"abc", "0.1"},  {"", "0.1"},    {"-5.0", "0.1"},   {"99999999999999999999", "60.0"},
        {"0.9x", "0.9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFadeTenths(FadeTenthsFromText(c.text)), QString(c.shown)) << c.text;
    // The step helpers stop at the same bounds: up from 600 stays 600 and down from 1 stays 1.
    EXPECT_EQ(FadeStepUp(599), 600);
    EXPECT_EQ(FadeStepUp(600), 600);
    EXPECT_EQ(FadeStepDown(2), 1);
    EXPECT_EQ(FadeStepDown(1), 1);
}

TEST(DspOptionRules, SilenceFieldAcceptsOnlyTenthsUpToTwoSeconds) {
    struct Case {
        const char* text;
        int tenths; // 7 = the previous position kept
    };
    // Unlike the fade field, silence text must be exactly digit, separator (dot or comma), digit,
    // with a value from 0.1 to 2.0. Anything else returns the fallback passed in, including a
    // leading space, two decimals or a bare integer.
    const Case cases[] = {
        {"0.1", 1}, {"1.5", 15}, {"1,5", 15}, {"2.0", 20}, {"0.9", 9},
        {"2.5", 7}, {"0.0", 7},  {"3.0", 7},  {"1.50", 7}, {"1", 7},
        {"1;5", 7}, {" 1.5", 7}, {"a.b", 7},  {"", 7},     {"2,1", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SilenceTenthsFromText(c.text, 7), c.tenths) << c.text;
    EXPECT_EQ(FormatSilenceTenths(5), QStringLiteral("0.5"));
    EXPECT_EQ(FormatSilenceTenths(20), QStringLiteral("2.0"));
    // A stored 0 or 21 falls back to 5 tenths, while 20 is kept.
    EXPECT_EQ(StartupSilenceTenths(0), 5);
    EXPECT_EQ(StartupSilenceTenths(21), 5);
    EXPECT_EQ(StartupSilenceTenths(20), 20);
}

TEST(DspOptionRules, PercentAndChannelByte) {
    // The percent is clamped to 1..100, and unparsable text returns the fallback given as the
    // second argument.
    EXPECT_EQ(NormPercentFromText("85", 98), 85);
    EXPECT_EQ(NormPercentFromText("150", 98), 100);
    EXPECT_EQ(NormPercentFromText("0", 98), 1);
    EXPECT_EQ(NormPercentFromText("lots", 98), 98);
    EXPECT_EQ(FormatNormPercent(85), QStringLiteral("85"));

    // The three encodings show the copy flag in the high bit 0x80 and the channel choice in the
    // low bits.
    EXPECT_EQ(ChannelOptionByte(true, 1), 0x81);
    EXPECT_EQ(ChannelOptionByte(false, 1), 0x01);
    EXPECT_EQ(ChannelOptionByte(true, 0), 0x80);
    EXPECT_TRUE(ChannelCopyOn(0x81));
    EXPECT_EQ(ChannelChoice(0x81), 1);
    EXPECT_FALSE(ChannelCopyOn(0x01));
}

} // namespace
