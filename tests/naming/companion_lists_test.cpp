/*
 * Tests how companion lists are parsed and found; these are text files with one entry per line.
 * Lines are read as UTF-8, and blank or space-only lines are dropped. Entry count, entry length
 * and bytes read each have a cap, so a crafted file stays bounded. ReadCompanionList reads the
 * copy in the user's config folder first.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "naming/companion_lists.h"
#include "platform/folders.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

TEST(CompanionLists, LinesAreEntries) {
    EXPECT_EQ(ParseCompanionList("<artist>\\<title>\r\n\r\n  \n<number>. <title>\n<year>"),
              (QStringList{"<artist>\\<title>", "<number>. <title>", "<year>"}));
    EXPECT_EQ(ParseCompanionList(""), QStringList{});
    EXPECT_EQ(ParseCompanionList("caf\xc3\xa9\n"), QStringList{QString::fromUtf8("café")});
}

TEST(CompanionLists, HostileFilesAreBounded) {
    QByteArray manyLines;
    for (int i = 0; i < 5000; ++i)
        manyLines += "x\n";
    EXPECT_EQ(ParseCompanionList(manyLines).size(), kMaxCompanionListEntries);

    const QByteArray overlong = QByteArray(kMaxCompanionEntryLength + 1, 'a') + "\nok\n";
    EXPECT_EQ(ParseCompanionList(overlong), QStringList{"ok"});

    QByteArray huge(kMaxCompanionListBytes + 10, 'b');
    huge[5] = '\n';
    // Only the five bytes before the newline survive, and the oversized rest yields no entry.
    EXPECT_EQ(ParseCompanionList(huge), QStringList{"bbbbb"}); // the rest is past the bound

    // A NUL inside a line does not end parsing, so both lines still count.
    EXPECT_EQ(ParseCompanionList(QByteArray("a\0b\nc", 5)).size(), 2);
}

TEST(CompanionLists, UserCopyComesFirstMissingFileIsEmpty) {
    EXPECT_EQ(ReadCompanionList("no-such-list.txt"), QStringList{});
    EnsureFolder(UserConfigFolder());
    QFile f(QString::fromStdString(UserConfigFolder()) + kCommandHistory);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("flac -8 <filename1>\n");
    f.close();
    EXPECT_EQ(ReadCompanionList(kCommandHistory), QStringList{"flac -8 <filename1>"});
    f.remove();
}

} // namespace
