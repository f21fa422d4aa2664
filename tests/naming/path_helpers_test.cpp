/*
 * Checks the path helpers, first on plain strings and then on a temporary folder. It covers
 * splitting a path into folder, name and extension, making the folders a file path needs, listing
 * files by wildcard, shortening a path to a width, and the message given when a file cannot be
 * created. Only the last path component is searched for an extension, so dots in folder names do
 * not count.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "naming/creation_failure.h"
#include "naming/path_helpers.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

TEST(PathHelpers, ExtensionsLookOnlyAtTheFileName) {
    // Each case gives a path, the extension expected with its dot, and the path expected once that
    // extension is cut off.
    struct Case {
        const char* path;
        const char* ext;
        const char* stripped;
    };
    // A name that begins with a dot has no extension, yet stripping still removes the whole name,
    // so ".hidden" becomes "" and "/m/.hidden" becomes "/m/". A trailing dot counts as the
    // extension ".".
    const Case cases[] = {
        {"/m/01.wav", ".wav", "/m/01"}, {"/m/a.b.flac", ".flac", "/m/a.b"},
        {"/m/noext", "", "/m/noext"},   {".hidden", "", ""},
        {"/m/.hidden", "", "/m/"},      {"/m/Vol. 2/01 Title", "", "/m/Vol. 2/01 Title"},
        {"name.", ".", "name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileExtension(c.path), QString(c.ext)) << c.path;
        EXPECT_EQ(StripFileExtension(c.path), QString(c.stripped)) << c.path;
    }
}

TEST(PathHelpers, NameAndFolderParts) {
    EXPECT_EQ(ExtractFileNamePart("/m/x/01. A.mp3", false), QStringLiteral("01. A.mp3"));
    // With true the extension is dropped as well, so the name part of "/m/x/01. A.mp3" is "01. A".
    // A path with no slash is its own name.
    EXPECT_EQ(ExtractFileNamePart("/m/x/01. A.mp3", true), QStringLiteral("01. A"));
    EXPECT_EQ(ExtractFileNamePart("plain", true), QStringLiteral("plain"));
    // The folder part keeps its trailing slash when the flag is false and drops it when true. A
    // bare name has an empty folder part.
    EXPECT_EQ(ExtractFolderPart("/m/x/01.mp3", false), QStringLiteral("/m/x/"));
    EXPECT_EQ(ExtractFolderPart("/m/x/01.mp3", true), QStringLiteral("/m/x"));
    EXPECT_EQ(ExtractFolderPart("01.mp3", true), QString());
}

TEST(PathHelpers, CreateFolderPathMakesFoldersNotTheFile) {
    const QString base = test::MakeTempFolder("mk");
    // The last component is taken as a file name, so only "Artist - Album/CD 1" is made and no
    // entry called "01. Title" appears.
    CreateFolderPath(base + "Artist - Album/CD 1/01. Title");
    EXPECT_TRUE(QDir(base + "Artist - Album/CD 1").exists());
    EXPECT_FALSE(QFile::exists(base + "Artist - Album/CD 1/01. Title"));
    CreateFolderPath(base + "Artist - Album/CD 1/02"); // existing folders are fine
}

TEST(PathHelpers, ListingByWildcard) {
    const QString base = test::MakeTempFolder("ls");
    for (const char* n : {"a.wav", "b.WAV", "c.mp3"}) {
        QFile f(base + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name matches the pattern is listed along with the files. The listing is given
    // the folder without its trailing slash.
    QDir().mkdir(base + "d.wav");
    QStringList found = ListFolderFiles(base.left(base.size() - 1), "*.wav");
    found.sort();
    // Wildcards match without regard to case, as file pickers do.
    EXPECT_EQ(found, (QStringList{base + "a.wav", base + "b.WAV", base + "d.wav"}));
    // ListMatchingFiles takes the folder and the pattern as one string.
    EXPECT_EQ(ListMatchingFiles(base + "*.mp3"), QStringList{base + "c.mp3"});
}

TEST(PathHelpers, ShortenPathDropsFoldersAfterTheFirst) {
    // Width here is the character count. At 100 the 31-character path is kept whole. At 31 "user"
    // gives way to "...", leaving 30 characters. At 20 every folder after the first goes, and even
    // at 1 the first folder and the file name stay.
    auto width = [](const QString& s) { return static_cast<int>(s.size()); };
    const QString path = "/home/user/Music/Artist/01.flac";
    EXPECT_EQ(ShortenPathToWidth(width, path, 100), path);
    EXPECT_EQ(ShortenPathToWidth(width, path, 31),
              QStringLiteral("/home/.../Music/Artist/01.flac"));
    EXPECT_EQ(ShortenPathToWidth(width, path, 20), QStringLiteral("/home/.../01.flac"));
    EXPECT_EQ(ShortenPathToWidth(width, path, 1), QStringLiteral("/home/.../01.flac"));
    // A relative path keeps its first component "rel" in the same way.
    EXPECT_EQ(ShortenPathToWidth(width, "rel/a/b/f", 5), QStringLiteral("rel/.../f"));
}

} // namespace

namespace {

// Each way a file cannot be created names the place and the cause.
TEST(CreationFailure, NamesWhereAndWhy) {
    const QString root = vx::test::MakeTempFolder(QStringLiteral("create"));
    QFile plain(root + "plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir().mkpath(root + "taken.flac"));
    // Each case pairs a path with the expected message. A missing parent reports the system's
    // error text, a plain file where a folder is needed is called not a folder, and a target that
    // is a folder is said to be one. When none of these holds, the message only says the file
    // cannot be created.
    const std::pair<QString, QString> cases[] = {
        {root + "missing/a.flac",
         "the folder " + root + "missing cannot be used (No such file or directory)"},
        {root + "plain/a.flac", root + "plain is not a folder"},
        {root + "plain/sub/a.flac",
         "the folder " + root + "plain/sub cannot be used (Not a directory)"},
        {root + "taken.flac", root + "taken.flac is a folder"},
        {root + "fine.flac", "cannot create " + root + "fine.flac"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(vx::DescribeCreationFailure(path), expected);
}

} // namespace
