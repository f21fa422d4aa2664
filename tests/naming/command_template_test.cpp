/*
 * Tests how a command template becomes an argument list. Text splits on whitespace, and double
 * quotes group text and are removed. <filename1> and <filename2>, in any letter case, take the
 * output path and its stem, and other angle brackets are dropped. Substituted names go inside one
 * argument and are never split again or expanded again.
 */
#include <gtest/gtest.h>

#include "naming/command_template.h"

namespace {

using vx::ExpandCommandTemplate;

struct CommandCase {
    const char* tmpl;
    QStringList expected;
};

TEST(CommandTemplate, PlaceholdersBecomeWholeArguments) {
    const QString out = "/My Music/01.wav";
    const QString stem = "/My Music/01";
    const CommandCase cases[] = {
        {"enc <filename1> <filename2>.ogg", {"enc", "/My Music/01.wav", "/My Music/01.ogg"}},
        {"enc <FILENAME1>", {"enc", "/My Music/01.wav"}},
        {"enc --in=<filename1>", {"enc", "--in=/My Music/01.wav"}},
        {"enc \"<filename2> copy.mp3\"", {"enc", "/My Music/01 copy.mp3"}},
        {"enc <other> a>b", {"enc", "other", "ab"}},
        {"enc  x   y ", {"enc", "x", "y"}},
        {"enc \"\" z", {"enc", "", "z"}},
        {"", {}},
    };
    for (const CommandCase& c : cases)
        EXPECT_EQ(ExpandCommandTemplate(c.tmpl, out, stem), c.expected) << c.tmpl;
}

// A file name from disc metadata is data, never more arguments or shell syntax.
TEST(CommandTemplate, HostileFileNamesStayOneArgument) {
    // A quote, a semicolon, shell substitution, a tab, a newline or placeholder text in the name
    // must all stay inside args[1]. args[3] must be the stem plus '.mp3'.
    for (const QString& name :
         {QStringLiteral("/m/a\" ; rm -rf ~ \".wav"), QStringLiteral("/m/$(touch pwned).wav"),
          QStringLiteral("/m/x y\tz\n.wav"), QStringLiteral("/m/<filename1>.wav")}) {
        const QStringList args = ExpandCommandTemplate("enc <filename1> -o <filename2>.mp3", name,
                                                       name.left(name.size() - 4));
        ASSERT_EQ(args.size(), 4) << name.toStdString();
        EXPECT_EQ(args[1], name);
        EXPECT_EQ(args[3], name.left(name.size() - 4) + ".mp3");
    }
}

} // namespace
