#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdio>

#include "convert/output_naming.h"
#include "support/temp_home.h"

namespace vx {
namespace {

void touch(const QString& path, const QByteArray& content = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(OutputNames, NumbersPastTheSourceExistingFilesAndClaims) {
    const QString dir = test::MakeTempFolder("names");
    touch(dir + "song.MP3");
    touch(dir + "other.mp3");
    touch(dir + "other (2).mp3");
    OutputNameClaims claims;
    QString base;
    // The source itself, compared without case.
    EXPECT_EQ(claims.Claim(dir + "song", ".mp3", dir + "song.MP3", &base), dir + "song (2).mp3");
    EXPECT_EQ(base, dir + "song (2)");
    EXPECT_EQ(claims.Claim(dir + "other", ".mp3", dir + "other.flac", &base),
              dir + "other (3).mp3");
    // Claimed by a running file: the next one.
    EXPECT_EQ(claims.Claim(dir + "other", ".mp3", dir + "other.wav", &base), dir + "other (4).mp3");
    claims.Release(dir + "other (3).mp3");
    EXPECT_EQ(claims.Claim(dir + "other", ".mp3", dir + "other.ogg", &base), dir + "other (3).mp3");
    EXPECT_EQ(claims.Claim(dir + "new", ".mp3", dir + "new.wav", &base), dir + "new.mp3");
}

// A claim is a locked marker on the disk: another run (another claims object, as another
// process has) takes the next name; a claim whose run died (its marker unlocked) is no
// claim; a released one leaves nothing.
TEST(OutputNames, ClaimsAreMadeOnTheDiskAndDieWithTheirRun) {
    const QString dir = test::MakeTempFolder("disk-claims");
    OutputNameClaims first, second;
    EXPECT_EQ(first.Claim(dir + "x", ".flac", dir + "a/x.wav", nullptr), dir + "x.flac");
    EXPECT_TRUE(QFile::exists(dir + ".x.flac.claim"));
    EXPECT_FALSE(QFile::exists(dir + "x.flac")) << "the name itself is the encoder's";
    EXPECT_EQ(second.Claim(dir + "x", ".flac", dir + "b/x.wav", nullptr), dir + "x (2).flac");
    first.Release(dir + "x.flac");
    second.Release(dir + "x (2).flac");
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A marker nobody holds was left by a run that died.
    touch(dir + ".y.flac.claim", "");
    EXPECT_EQ(first.Claim(dir + "y", ".flac", dir + "y.wav", nullptr), dir + "y.flac");
}

// Every file the encoder writes must be free: a taken companion moves the whole set on.
TEST(OutputNames, CompanionFilesAreClaimedWithTheName) {
    const QString dir = test::MakeTempFolder("companions");
    touch(dir + "v.R.wav", "someone's right channel");
    OutputNameClaims claims;
    const QStringList both = {".L.wav", ".R.wav"};
    EXPECT_EQ(claims.Claim(dir + "v", ".wav", dir + "v.flac", nullptr, both), dir + "v (2).wav");
    EXPECT_TRUE(QFile::exists(dir + ".v (2).L.wav.claim"));
    EXPECT_TRUE(QFile::exists(dir + ".v (2).R.wav.claim"));
    // Claimed by this run: the next file of the same name takes the next number.
    EXPECT_EQ(claims.Claim(dir + "v", ".wav", dir + "w/v.flac", nullptr, both), dir + "v (3).wav");
    claims.Release(dir + "v (2).wav");
    claims.Release(dir + "v (3).wav");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"v.R.wav"});
}

TEST(OutputNames, MoveNeverReplacesAFile) {
    const QString dir = test::MakeTempFolder("move");
    touch(dir + "a (2).mp3", "new");
    touch(dir + "a.mp3", "someone else's");
    EXPECT_FALSE(MoveWithoutReplacing(dir + "a (2).mp3", dir + "a.mp3"));
    QFile kept(dir + "a.mp3");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "someone else's");
    EXPECT_TRUE(QFile::exists(dir + "a (2).mp3"));

    QFile::remove(dir + "a.mp3");
    EXPECT_TRUE(MoveWithoutReplacing(dir + "a (2).mp3", dir + "a.mp3"));
    EXPECT_FALSE(QFile::exists(dir + "a (2).mp3"));
}

} // namespace
} // namespace vx
