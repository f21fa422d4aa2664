/*
 * Checks the folder helpers against a temporary home from TempHome. It covers the config, data and
 * cache folders under that home, the music folder taken from user-dirs.dirs or its default, the
 * program folder, the runtime folder's mode, and EnsureFolder.
 */
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/folders.h"
#include "support/temp_home.h"

namespace {

TEST(Folders, FollowTheXdgVariables) {
    const std::string home = vx::test::TempHome().toStdString();
    EXPECT_EQ(vx::HomeFolder(), home);
    EXPECT_EQ(vx::UserConfigFolder(), home + ".config/Quillbent/");
    EXPECT_EQ(vx::UserDataFolder(), home + ".local/share/Quillbent/Vexcord 6/");
    EXPECT_EQ(vx::UserCacheFolder(), home + ".cache/Quillbent/Vexcord 6/");
}

TEST(Folders, MusicFolderFromUserDirsOrDefault) {
    const std::string home = vx::test::TempHome().toStdString();
    EXPECT_EQ(vx::UserMusicFolder(), home + "Music/");
    QFile f(QString::fromStdString(home + ".config/user-dirs.dirs"));
    ASSERT_TRUE(vx::EnsureFolder(home + ".config/"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // $HOME in the value is expected to be replaced by the home folder, the comment line skipped,
    // and a trailing slash added.
    f.write("# comment\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    f.close();
    EXPECT_EQ(vx::UserMusicFolder(), home + "Musik/");
    f.remove();
}

TEST(Folders, ProgramFolderIsTheExecutablesFolder) {
    const std::string folder = vx::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The test executable, app_tests, must be in that folder.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "app_tests")));
}

TEST(Folders, RuntimeFolderIsPrivate) {
    const std::string folder = vx::UserRuntimeFolder();
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Only the owner may read, write or enter the runtime folder: 0700 after masking the
    // permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Folders, EnsureFolderCreatesParentsAndFailsBelowAFile) {
    const std::string base = vx::test::MakeTempFolder().toStdString();
    EXPECT_TRUE(vx::EnsureFolder(base + "a/b/c/"));
    QFile f(QString::fromStdString(base + "file"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Making a folder below a regular file must fail rather than replace the file.
    EXPECT_FALSE(vx::EnsureFolder(base + "file/sub/"));
}

} // namespace
