/*
 * Tests the typed INI text format. A serialize and parse round trip keeps strings, integers and
 * byte arrays as their kinds. Bad lines are dropped one by one, an oversized text is refused
 * whole, and settings keys survive encoding.
 */
#include <gtest/gtest.h>

#include "app/typed_ini.h"

namespace {

using Map = QSettings::SettingsMap;

TEST(TypedIni, RoundTripKeepsKinds) {
    Map in;
    in.insert("b13", QStringLiteral("<artist> - <album>\\<number>. \"<title>\"\n\tλ"));
    in.insert("b26", 5);
    in.insert("neg", -150);
    in.insert("c1e", QByteArray("\x00\x01\xff", 3));
    // An empty text and a key containing %20 must come back too; the size check below counts them.
    in.insert("empty", QString());
    in.insert("HL-DT-ST%20DVD_b0a", 24);
    Map out;
    ASSERT_TRUE(vx::ParseTypedIni(vx::SerializeTypedIni(in), out));
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out["b13"].typeId(), QMetaType::QString);
    EXPECT_EQ(out["b13"].toString(), in["b13"].toString());
    EXPECT_EQ(out["b26"].typeId(), QMetaType::Int);
    EXPECT_EQ(out["b26"].toInt(), 5);
    EXPECT_EQ(out["neg"].toInt(), -150);
    EXPECT_EQ(out["c1e"].toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(out["HL-DT-ST%20DVD_b0a"].toInt(), 24);
}

TEST(TypedIni, BadLinesAreSkippedGoodOnesKept) {
    const char* text = "; comment\n"
                       "[General]\n"
                       "good=dword:7\n"
                       "=dword:1\n"
                       "bad key=dword:1\n"
                       "noeq\n"
                       "num=dword:12x\n"
                       "big=dword:99999999999\n"
                       "q1=\"unterminated\n"
                       "q2=\"bad\\q\"\n"
                       "q3=\"inner\"quote\"\n"
                       "q4=\"\\x4\"\n"
                       "h=hex:0g\n"
                       "h2=hex:123\n"
                       "pct%2=dword:1\n"
                       "text=\"ok\"\r\n";
    Map out;
    ASSERT_TRUE(vx::ParseTypedIni(text, out));
    // Only good and text survive. Each of these lines is skipped: an empty or spaced key, a
    // missing '=', trailing junk after digits, a number too big, an unterminated or wrongly
    // escaped string, a stray quote, bad or odd-length hex, and a percent escape cut short. The
    // comment, the section line and the CRLF are not errors.
    EXPECT_EQ(out.keys(), (QStringList{"good", "text"}));
    EXPECT_EQ(out["text"].toString(), QStringLiteral("ok"));
}

TEST(TypedIni, OversizedFileIsRejected) {
    QByteArray huge(vx::kMaxSettingsFileBytes + 1, 'x');
    Map out;
    EXPECT_FALSE(vx::ParseTypedIni(huge, out));
    // One byte over the bound rejects the whole text and adds no key.
    EXPECT_TRUE(out.isEmpty());
}

TEST(TypedIni, KeysRoundTripThroughEncoding) {
    for (const QString& name :
         {QStringLiteral("b0a"), QStringLiteral("/dev/sr0_b0a"),
          QStringLiteral("My Drive 100%\\x_b10"), QStringLiteral("Лазер_b98")}) {
        const QString key = vx::EncodeSettingsKey(name);
        // Encoded keys hold no slashes, backslashes or spaces. QSettings reads slashes as group
        // separators, and the parser refuses a key with a space.
        EXPECT_FALSE(key.contains('/'));
        EXPECT_FALSE(key.contains('\\'));
        EXPECT_FALSE(key.contains(' '));
        EXPECT_EQ(vx::DecodeSettingsKey(key), name);
    }
}

} // namespace
