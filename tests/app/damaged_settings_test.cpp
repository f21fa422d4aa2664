// A settings file that holds no settings is kept aside rather than written over; one that
// cannot be read is reported and left alone; one with content we do not know is kept.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/typed_ini.h"
#include "support/file_bytes.h"
#include "support/permission_checks.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

QString freshPath() {
    return test::MakeTempFolder("settings") + "Vexcord 6.conf";
}

// A fixed seed and a linear congruential step give the same 4096 bytes on every run. Only the high
// byte of each step is kept, because the low bits of such a generator repeat quickly.
QByteArray randomBytes() {
    QByteArray bytes;
    uint32_t x = 12345;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1103515245 + 12345;
        bytes += char(x >> 24);
    }
    return bytes;
}

QByteArray oversized() {
    QByteArray line = "b13=\"" + QByteArray(1000, 'n') + "\"\n";
    QByteArray bytes;
    // Grows by whole lines of a well-formed string until the file is strictly larger than the
    // bound, so only its size makes it damaged.
    while (bytes.size() <= kMaxSettingsFileBytes)
        bytes += line;
    return bytes;
}

TEST(DamagedSettings, IsKeptAsideAndTheDefaultsSaveBesideIt) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The NUL case passes its length, 14, because a QByteArray built from a plain char pointer
    // stops at the first NUL.
    const Case cases[] = {
        {"random bytes", randomBytes()},
        {"empty", ""},
        {"text that is no settings", "hello\nworld\n"},
        {"not UTF-8", "b13=\"caf\xe9\"\n"},
        {"a NUL byte", QByteArray("b26=dword:7\n\0\n", 14)},
        {"larger than the read bound", oversized()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = freshPath();
        test::WriteFileBytes(path, c.bytes);
        TSettings s(path);
        EXPECT_TRUE(s.LoadError().contains("is damaged")) << s.LoadError().toStdString();
        // A damaged file reads as the defaults; 5 is the LeadingSilence default.
        EXPECT_EQ(s.Read(codes::LeadingSilence), 5);

        // Not yet kept aside: a save must not replace it.
        s.Write(codes::LeadingSilence, 9);
        EXPECT_FALSE(s.Sync());
        // The damaged bytes still lie at the path, byte for byte.
        EXPECT_TRUE(test::ReadFileBytes(path) == c.bytes);

        ASSERT_TRUE(s.KeepDamagedFileAside()) << s.LoadError().toStdString();
        const QString kept = s.DamagedFileKeptAs();
        // The copy sits beside the file under its name plus .damaged-, then eight digits, six
        // digits and an optional counter. The next test needs that counter when two copies are
        // kept within one second.
        EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(path) +
                                       R"(\.damaged-\d{8}-\d{6}(-\d+)?$)")
                        .match(kept)
                        .hasMatch())
            << kept.toStdString();
        EXPECT_TRUE(test::ReadFileBytes(kept) == c.bytes);
        // Keeping the file aside clears the load error, so the save now goes ahead and carries the
        // pending 9.
        EXPECT_TRUE(s.LoadError().isEmpty());
        ASSERT_TRUE(s.Sync()) << s.SyncError().toStdString();
        EXPECT_EQ(TSettings(path).Read(codes::LeadingSilence), 9);
        // The save leaves the kept copy untouched.
        EXPECT_TRUE(test::ReadFileBytes(kept) == c.bytes);
    }
}

TEST(DamagedSettings, TwoDamagedFilesInOneSecondAreBothKept) {
    const QString path = freshPath();
    QStringList kept;
    // Neither text is a settings file, so each load counts as damaged and the same path is kept
    // aside twice.
    for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second")}) {
        test::WriteFileBytes(path, bytes);
        TSettings s(path);
        ASSERT_TRUE(s.KeepDamagedFileAside());
        kept << s.DamagedFileKeptAs();
    }
    ASSERT_NE(kept[0], kept[1]);
    EXPECT_EQ(test::ReadFileBytes(kept[0]), "first");
    EXPECT_EQ(test::ReadFileBytes(kept[1]), "second");
}

TEST(DamagedSettings, UnknownKeysCommentsAndABadLineAreNoDamage) {
    const QString path = freshPath();
    test::WriteFileBytes(path, "; written by hand\n[section]\nzz_future=dword:3\nb26=dword:7\n"
                               "b27=not a value\n");
    TSettings s(path);
    EXPECT_TRUE(s.LoadError().isEmpty()) << s.LoadError().toStdString();
    EXPECT_FALSE(s.KeepDamagedFileAside());
    EXPECT_TRUE(s.DamagedFileKeptAs().isEmpty());
    EXPECT_EQ(s.Read(codes::LeadingSilence), 7);
    s.Write(codes::NormalizePercent, 50);
    ASSERT_TRUE(s.Sync()) << s.SyncError().toStdString();
    // The unknown key survives a save, and no kept copy appears beside the file.
    EXPECT_EQ(TSettings(path).ReadInteger("zz_future", 0), 3);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"Vexcord 6.conf"});
}

TEST(DamagedSettings, AnUnreadableFileIsReportedAndLeftAlone) {
    {
        SCOPED_TRACE("a folder of that name");
        const QString path = freshPath();
        // A folder sits at the settings path. It is refused without being kept aside, and the save
        // does not touch it.
        ASSERT_TRUE(QDir().mkpath(path + "/inside"));
        TSettings s(path);
        EXPECT_TRUE(s.LoadError().contains("not a file")) << s.LoadError().toStdString();
        EXPECT_FALSE(s.KeepDamagedFileAside());
        s.Write(codes::LeadingSilence, 9);
        EXPECT_FALSE(s.Sync());
        EXPECT_TRUE(QFileInfo(path + "/inside").isDir());
    }
    {
        SCOPED_TRACE("mode 000");
        const QString path = freshPath();
        test::WriteFileBytes(path, "b26=dword:7\n");
        ASSERT_TRUE(QFile::setPermissions(path, {}));
        test::PermissionChecksOn checked;
        TSettings s(path);
        EXPECT_TRUE(s.LoadError().contains("cannot read")) << s.LoadError().toStdString();
        EXPECT_FALSE(s.KeepDamagedFileAside());
        s.Write(codes::LeadingSilence, 9);
        EXPECT_FALSE(s.Sync());
        // Read permission is given back only so the test can check that the bytes stayed as
        // written.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        EXPECT_EQ(test::ReadFileBytes(path), "b26=dword:7\n");
    }
}

} // namespace
