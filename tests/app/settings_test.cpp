/*
 * Tests TSettings end to end on files in a temporary home. It covers the defaults of a fresh file,
 * and values that read as their default when out of range or of another kind. It also covers
 * per-drive values under qualified keys and the rules of string and binary reads. Writes stay
 * pending until Sync or the posted save, which merges with what another object saved meanwhile and
 * leaves no lock file and no half-written file behind. The proxy password is held only in memory,
 * and the last tests check the table of value codes for duplicates and for lookup by code or name.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

#include "app/settings.h"
#include "app/typed_ini.h"
#include "platform/folders.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

QString freshPath() {
    return test::MakeTempFolder("settings") + "Vexcord 6.conf";
}

TEST(Settings, FirstStartGivesTheDefaults) {
    TSettings s(freshPath());
    EXPECT_EQ(s.Read(codes::StartPage), 0);
    EXPECT_EQ(s.Read(codes::LastDrive), QString());
    EXPECT_EQ(s.Read(codes::OutputFolder), test::TempHome() + "Music");
    EXPECT_EQ(s.Read(codes::FileNameTemplate),
              QStringLiteral("<artist> - <album>\\<number>. <title>"));
    EXPECT_EQ(s.Read(codes::CopyMode), 0);
    // A per-drive read for a drive never written gives the shared default.
    EXPECT_EQ(s.Read("Drive A", codes::SectorsPerRead), 12);
    EXPECT_TRUE(s.Read("Drive A", codes::NoOverflowCheck));
    EXPECT_TRUE(s.Read(codes::TagId3v1));
    EXPECT_EQ(s.Read(codes::FreedbServer), QStringLiteral("gnudb.gnudb.org"));
    EXPECT_EQ(s.Read(codes::ProxyServer), QStringLiteral("proxy:8080"));
    EXPECT_EQ(s.Read(codes::SoundFile), QString::fromStdString(DataFolder()) + "notify.wav");
    EXPECT_EQ(s.Read(codes::FadeInLength), QStringLiteral("2.0"));
    EXPECT_EQ(s.Read(codes::TrackLength), QStringLiteral("01:00.00"));
    EXPECT_EQ(s.Read(codes::TrackColumn1Width), 250);
}

TEST(Settings, OutOfRangeValuesReadAsTheDefault) {
    struct Case {
        const IntCode& code;
        int32_t stored;
        int32_t expected;
    };
    // Read turns a stored value outside its code's range into the default. LeadingSilence keeps 20
    // but gives 5 for 0 and 21, NormalizePercent keeps 1 but gives 100 for 0, and CopyMode keeps 2
    // but gives 0 for 3.
    const Case cases[] = {
        {codes::LeadingSilence, 0, 5},   {codes::LeadingSilence, 21, 5},
        {codes::LeadingSilence, 20, 20}, {codes::TrailingSilence, 1, 1},
        {codes::CopyMode, 3, 0},         {codes::CopyMode, 2, 2},
        {codes::FormatPage, 2, 0},       {codes::NormalizePercent, 0, 100},
        {codes::NormalizePercent, 1, 1}, {codes::StartPage, -1, 0},
    };
    TSettings s(freshPath());
    for (const Case& c : cases) {
        s.Write(c.code, c.stored);
        EXPECT_EQ(s.Read(c.code), c.expected) << c.code.code << " stored " << c.stored;
    }
    s.Write("D", codes::TrackOffsetStart, -151);
    // -150 is the lowest value kept; -151 reads as 0.
    EXPECT_EQ(s.Read("D", codes::TrackOffsetStart), 0);
    s.Write("D", codes::TrackOffsetStart, -150);
    EXPECT_EQ(s.Read("D", codes::TrackOffsetStart), -150);
}

TEST(Settings, ValueOfAnotherKindReadsAsTheDefault) {
    const QString path = freshPath();
    // Each line stores a kind other than the one its code reads. b26 holds text where
    // LeadingSilence wants an integer, b13 holds a dword where text is wanted, and c1e holds text
    // where a rectangle is wanted.
    test::WriteFileBytes(path, "b26=\"7\"\nc09=\"1\"\nb13=dword:5\nc1e=\"0,0,1,1\"\nb18=hex:05\n");
    TSettings s(path);
    EXPECT_EQ(s.Read(codes::LeadingSilence), 5);
    EXPECT_TRUE(s.Read(codes::TagId3v1));
    EXPECT_EQ(s.ReadString("b13"), QString());
    EXPECT_EQ(s.Read(codes::FileNameTemplate),
              QStringLiteral("<artist> - <album>\\<number>. <title>"));
    SettingsRect r{1, 2, 3, 4};
    EXPECT_FALSE(s.ReadRect("c1e", r));
    // A failed ReadRect leaves the rectangle as the caller filled it.
    EXPECT_EQ(r, (SettingsRect{1, 2, 3, 4}));
    EXPECT_EQ(s.Read(codes::NormalizePercent), 100);
}

TEST(Settings, DrivesKeepIndependentValuesUnderQualifiedNames) {
    TSettings s(freshPath());
    s.Write("PLEXTOR PX-716A", codes::SectorsPerRead, 26);
    s.Write("/dev/sr1", codes::SectorsPerRead, 8);
    EXPECT_EQ(s.Read("PLEXTOR PX-716A", codes::SectorsPerRead), 26);
    EXPECT_EQ(s.Read("/dev/sr1", codes::SectorsPerRead), 8);
    EXPECT_EQ(s.Read("Other", codes::SectorsPerRead), 12);
    // The stored key is the drive name, an underscore, then the code.
    EXPECT_EQ(s.ReadInteger("PLEXTOR PX-716A_b0a", 0), 26);
    EXPECT_EQ(TSettings::DriveQualified("X", "b0b"), QStringLiteral("X_b0b"));
}

TEST(Settings, ValuesSurviveReopening) {
    const QString path = freshPath();
    {
        TSettings s(path);
        s.Write(codes::OutputFolder, QStringLiteral("/srv/music/Ünïcode \"quoted\""));
        s.Write(codes::Normalize, true);
        s.Write(codes::ChannelWord, 0x81);
        s.WriteRect("c1e", SettingsRect{10, 20, 1034, 758});
        // A drive name containing ':', '?' and '=' must survive as a qualified key.
        s.Write("sim:demo?x=1", codes::ReadModeCode, 3);
        EXPECT_TRUE(s.Sync());
    }
    TSettings s(path);
    EXPECT_EQ(s.Read(codes::OutputFolder), QStringLiteral("/srv/music/Ünïcode \"quoted\""));
    EXPECT_TRUE(s.Read(codes::Normalize));
    EXPECT_EQ(s.Read(codes::ChannelWord), 0x81);
    SettingsRect r;
    ASSERT_TRUE(s.ReadRect("c1e", r));
    EXPECT_EQ(r, (SettingsRect{10, 20, 1034, 758}));
    EXPECT_EQ(s.Read("sim:demo?x=1", codes::ReadModeCode), 3);
}

TEST(Settings, StringAndBinaryReadsFollowTheirRules) {
    TSettings s(freshPath());
    EXPECT_EQ(s.ReadString("b4c"), QString());
    EXPECT_EQ(s.ReadString("b4c", "dflt"), QStringLiteral("dflt"));
    s.WriteString("b4c", QString());
    EXPECT_EQ(s.ReadString("b4c", "dflt"), QStringLiteral("dflt")); // empty text → default
    s.WriteString("b4c", "lame");
    EXPECT_EQ(s.ReadString("b4c", "dflt"), QStringLiteral("lame"));

    // The buffer is filled with x so the test can see which bytes each read wrote.
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(s.ReadBinary("b45", buf, sizeof buf)); // missing
    s.WriteBinary("b45", "", 0);
    EXPECT_FALSE(s.ReadBinary("b45", buf, sizeof buf)); // empty
    s.WriteBinary("b45", "ab", 2);
    EXPECT_TRUE(s.ReadBinary("b45", buf, sizeof buf)); // shorter than the buffer
    EXPECT_EQ(std::string(buf, 4), "abxx");
    s.WriteBinary("b45", "123456", 6);
    EXPECT_TRUE(s.ReadBinary("b45", buf, sizeof buf)); // longer: only the buffer is filled
    EXPECT_EQ(std::string(buf, 4), "1234");
}

TEST(Settings, ProxyPasswordNeverReachesTheFile) {
    const QString path = freshPath();
    {
        TSettings s(path);
        s.Write(codes::ProxyPassword, QStringLiteral("hunter2"));
        EXPECT_EQ(s.Read(codes::ProxyPassword), QStringLiteral("hunter2"));
        s.Write(codes::ProxyUser, QStringLiteral("me"));
        ASSERT_TRUE(s.Sync());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("me"));
    EXPECT_FALSE(bytes.contains("hunter2"));
    // The user is written but the password is not, so a fresh object reads the password as empty.
    EXPECT_EQ(TSettings(path).Read(codes::ProxyPassword), QString());
}

TEST(Settings, ProgramStartRecordsTheProgramFolder) {
    auto s = TSettings::OpenForProgramStart();
    // The file is placed under the temporary home's .config folder, is created at once, and
    // records the program folder.
    EXPECT_EQ(s->FilePath(), test::TempHome() + ".config/Quillbent/Vexcord 6.conf");
    EXPECT_EQ(s->Read(codes::ProgramPath), QString::fromStdString(ProgramFolder()));
    EXPECT_TRUE(QFile::exists(s->FilePath()));
}

TEST(Settings, UnwritableFileIsReportedBySync) {
    const QString folder = test::MakeTempFolder("ro");
    TSettings s(folder + "missing-dir/blocked/Vexcord 6.conf");
    QFile blocker(folder + "missing-dir");
    // The blocker is made after the object is built, so the failure shows only at Sync.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    s.Write(codes::Normalize, true);
    EXPECT_FALSE(s.Sync());
}

TEST(Settings, ChangesMergeWithWhatAnotherProgramSavedMeanwhile) {
    const QString path = freshPath();
    TSettings mine(path), theirs(path);
    mine.Write(codes::NormalizePercent, 90);
    theirs.Write(codes::LeadingSilence, 7);
    theirs.Write(codes::NormalizePercent, 50); // the last one saved wins
    ASSERT_TRUE(theirs.Sync());
    // Mine syncs last: it takes in their 7, and its 90 replaces their 50.
    ASSERT_TRUE(mine.Sync());
    EXPECT_EQ(mine.Read(codes::LeadingSilence), 7);
    ASSERT_TRUE(theirs.Sync()); // nothing of its own left: reads the file again
    EXPECT_EQ(theirs.Read(codes::NormalizePercent), 90);
    TSettings reopened(path);
    EXPECT_EQ(reopened.Read(codes::NormalizePercent), 90);
    EXPECT_EQ(reopened.Read(codes::LeadingSilence), 7);
    EXPECT_FALSE(QFile::exists(path + ".lock"));
}

TEST(Settings, ChangesReachTheFileOnceTheEventLoopRuns) {
    const QString path = freshPath();
    TSettings s(path);
    s.Write(codes::LeadingSilence, 9);
    // Write only schedules the save; sendPostedEvents delivers it without running an event loop.
    EXPECT_FALSE(QFile::exists(path));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(TSettings(path).Read(codes::LeadingSilence), 9);
}

TEST(Settings, AFileThatCannotBeReplacedWholeIsLeftAsItWas) {
    struct Case {
        const char* what;
        qsizetype fileBytes;
        bool sizeLimit; // the disk fills up while the new file is written
        const char* reason;
    };
    const Case cases[] = {
        {"disk full", 2000, true, "free some space"},
        {"oversized file", kMaxSettingsFileBytes + 1, false, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = freshPath();
        QByteArray before = "b13=\"kept\"\n";
        // Pads with a comment line to exactly fileBytes: 11 bytes for the b13 line, 2 for the
        // marker and 1 for the newline, so 2000 gives 1986 x's.
        before += "; " + QByteArray(c.fileBytes - before.size() - 3, 'x') + "\n";
        test::WriteFileBytes(path, before);
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        TSettings s(path);
        s.Write(codes::OutputFolder, QString(8000, 'o'));
        bool synced = true;
        {
            std::optional<test::FileSizeLimit> limit;
            // Under a 4096-byte limit, the new file holding 8000 characters of folder path cannot
            // be written whole.
            if (c.sizeLimit)
                limit.emplace(4096);
            synced = s.Sync();
        }
        EXPECT_FALSE(synced);
        EXPECT_TRUE(s.SyncError().contains(c.reason)) << s.SyncError().toStdString();
        EXPECT_TRUE(test::ReadFileBytes(path) == before);
        // No temporary file, hidden or not, is left beside it.
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"Vexcord 6.conf"});
        if (c.sizeLimit) { // the change is still pending and goes in once there is room
            ASSERT_TRUE(s.Sync()) << s.SyncError().toStdString();
            EXPECT_TRUE(s.SyncError().isEmpty());
            EXPECT_EQ(TSettings(path).Read(codes::OutputFolder), QString(8000, 'o'));
            EXPECT_EQ(TSettings(path).ReadString("b13"), QStringLiteral("kept"));
            // The mask drops Qt's user bits, which mirror the owner's bits for the current user.
            // The replaced file must keep only owner read and write.
            EXPECT_EQ(QFile::permissions(path) & 0xF0FF,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
}

TEST(ValueCodes, EveryCodeIsDeclaredOnce) {
    std::set<std::string> seen;
    std::set<std::string> names;
    for (const ValueCodeInfo& row : AllValueCodes()) {
        EXPECT_TRUE(seen.insert(row.code).second) << row.code;
        // Names must be unique without regard to case, and looking up a name must return its own
        // row, so no name equals another row's code.
        EXPECT_TRUE(names.insert(QString::fromLatin1(row.name).toLower().toStdString()).second)
            << row.name;
        // A name never reads as another option's code.
        EXPECT_EQ(FindValueCode(row.name), &row) << row.name;
    }
    EXPECT_NE(FindValueCode("b0a"), nullptr);
    // b0a is the per-drive SectorsPerRead that is stored under drive-qualified keys above.
    EXPECT_TRUE(FindValueCode("b0a")->perDrive);
    EXPECT_EQ(FindValueCode("zzz"), nullptr);
}

TEST(ValueCodes, FoundByNameInAnyCase) {
    const ValueCodeInfo* byCode = FindValueCode("c16");
    ASSERT_NE(byCode, nullptr);
    EXPECT_STREQ(byCode->name, "GridLines");
    for (const char* name : {"GridLines", "gridlines", "GRIDLINES"})
        EXPECT_EQ(FindValueCode(name), byCode) << name;
    // Only the whole name matches: a prefix, a trailing space or a code with extra letters finds
    // nothing.
    for (const char* bad : {"", "Grid", "GridLines ", "c16x"})
        EXPECT_EQ(FindValueCode(bad), nullptr) << bad;
}

} // namespace
