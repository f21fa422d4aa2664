// How vexcord-cli deals with a settings file it cannot use as it is: damaged, unreadable,
// in a folder it may not write, or behind a lock file nobody holds.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/permission_checks.h"
#include "support/temp_home.h"

namespace {

// Exit code and captured text of one CLI run. exitCode is -1 when the process did not exit
// normally.
struct CliRun {
    int exitCode;
    QString out;
    QString err;
};

// When permissionChecks is set, the program path and the arguments go through
// PermissionCheckedProgram before the process starts.
CliRun cli(QStringList args, bool permissionChecks = false) {
    QString program = vx::test::ProgramFolderPath() + "vexcord-cli";
    if (permissionChecks)
        vx::test::PermissionCheckedProgram(program, args);
    QProcess p;
    p.start(program, args);
    // A timeout after 60 seconds fails the check but still returns whatever was read.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString configFolder() {
    return vx::test::TempHome() + ".config/Quillbent/";
}

QString settingsPath() {
    return configFolder() + "Vexcord 6.conf";
}

// Writes the file, making its folder first.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    vx::test::WriteFileBytes(path, bytes);
}

// Names of the copies set aside: the settings file name followed by ".damaged-" and any suffix.
QStringList keptAside() {
    return QDir(configFolder()).entryList({"Vexcord 6.conf.damaged-*"}, QDir::Files);
}

void removeKeptAside() {
    for (const QString& name : keptAside())
        QFile::remove(configFolder() + name);
}

TEST(CliSettingsFile, ADamagedFileIsKeptAsideAndSaidSoOnce) {
    // The length is given so that the embedded zero bytes are kept; without it the array would end
    // at the first zero.
    const QByteArray damaged("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    writeFile(settingsPath(), damaged);
    // Earlier copies are removed so that the count below sees only this run's copy.
    removeKeptAside();
    const CliRun first = cli({"settings", "get", "b26"});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The damaged file does not stop the read: the get still succeeds and prints 5.
    EXPECT_EQ(first.out, "5\n");
    EXPECT_EQ(first.err.count("was damaged"), 1) << first.err.toStdString();
    ASSERT_EQ(keptAside().size(), 1);
    EXPECT_TRUE(first.err.contains(keptAside()[0])) << first.err.toStdString();
    // The copy set aside holds the damaged bytes unchanged.
    EXPECT_EQ(vx::test::ReadFileBytes(configFolder() + keptAside()[0]), damaged);

    // A later run must not report the damage again or set aside a second copy (checked at the
    // count below).
    const CliRun second = cli({"settings", "set", "b26", "7"});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_FALSE(second.err.contains("damaged")) << second.err.toStdString();
    EXPECT_EQ(cli({"settings", "get", "b26"}).out, "7\n");
    EXPECT_EQ(keptAside().size(), 1);
    removeKeptAside();
}

TEST(CliSettingsFile, AnUnreadableFileIsReportedNotShownAsDefaults) {
    QFile::remove(settingsPath());
    // A folder at the settings path exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(settingsPath()));
    const CliRun get = cli({"settings", "get", "b26"});
    EXPECT_EQ(get.exitCode, 1);
    EXPECT_TRUE(get.err.contains("not a file")) << get.err.toStdString();
    EXPECT_TRUE(get.out.isEmpty()) << get.out.toStdString();
    const CliRun set = cli({"settings", "set", "b26", "7"});
    EXPECT_EQ(set.exitCode, 1);
    // The failed set leaves the folder where it is and sets nothing aside.
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir());
    EXPECT_TRUE(keptAside().isEmpty());
    QDir(settingsPath()).removeRecursively();
}

TEST(CliSettingsFile, AFailedSaveExitsWithItsCause) {
    writeFile(settingsPath(), "b26=dword:6\n");
    // Read and enter only: the save cannot create files in the folder. Write access comes back
    // before any assertion, so a failure here cannot leave later tests with a locked folder.
    ASSERT_TRUE(QFile::setPermissions(configFolder(), QFile::ReadOwner | QFile::ExeOwner));
    const CliRun set = cli({"settings", "set", "b26", "7"}, true);
    QFile::setPermissions(configFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_TRUE(set.err.contains("Permission denied")) << set.err.toStdString();
    EXPECT_TRUE(set.err.contains(configFolder())) << set.err.toStdString();
    // The error must give the system's cause and the folder, not a message about another program
    // holding the file.
    EXPECT_FALSE(set.err.contains("another program")) << set.err.toStdString();
    EXPECT_EQ(vx::test::ReadFileBytes(settingsPath()), "b26=dword:6\n");
}

TEST(CliSettingsFile, ALeftOverLockFileCostsNoTime) {
    writeFile(settingsPath(), "b26=dword:6\n");
    // An empty lock file that no process holds.
    writeFile(settingsPath() + ".lock", "");
    QElapsedTimer timer;
    timer.start();
    const CliRun set = cli({"settings", "set", "b26", "8"});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    // The set must finish, including start-up, within 5 seconds despite the leftover lock.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(cli({"settings", "get", "b26"}).out, "8\n");
}

} // namespace
