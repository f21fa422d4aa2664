#include <gtest/gtest.h>

#include <QFile>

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
