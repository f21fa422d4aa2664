// The locked rewrite shared by the settings file and the CD database: a lock held by a
// live process makes it wait and then fail; a lock file nobody holds never blocks it.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "app/qt_safe_file.h"
#include "support/file_bytes.h"
#include "support/permission_checks.h"
#include "support/temp_home.h"

namespace {

using namespace vx;
using namespace std::chrono_literals;

// Rewrites path with a 1 MiB bound, appending one line, and waits up to wait for the lock.
bool appendLine(const QString& path, QString* error, std::chrono::milliseconds wait) {
    return RewriteFileUnderLock(
        path, 1 << 20,
        [](QByteArray& bytes) {
            bytes += "line\n";
            return true;
        },
        error, wait);
}

// Whether some process holds an flock on the file.
bool lockedByOther(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A missing or unreadable file counts as unlocked.
    if (fd < 0)
        return false;
    // The non-blocking exclusive try fails only while another open file holds the lock. A
    // successful try is released by the close.
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return busy;
}

// Each case leaves a lock file beside the data file that no process holds.
TEST(LockedRewrite, LeftOverLockFilesDoNotBlock) {
    struct Case {
        const char* what;
        QByteArray content;
        QFile::Permissions mode;
    };
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
    const Case cases[] = {
        {"empty", "", rw},
        {"an older program's pid and host", "4242\nsomehost\nvexcord\n", rw},
        {"unreadable", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = test::MakeTempFolder("lock") + "data.ini";
        test::WriteFileBytes(path + ".lock", c.content);
        // An empty permission set makes the lock file unreadable even to its owner.
        ASSERT_TRUE(QFile::setPermissions(path + ".lock", c.mode));
        QElapsedTimer timer;
        timer.start();
        QString error;
        {
            test::PermissionChecksOn checked;
            EXPECT_TRUE(appendLine(path, &error, 10s)) << error.toStdString();
        }
        // Finishing well under the 10 s wait shows no left-over file was waited on.
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_EQ(test::ReadFileBytes(path), "line\n");
        EXPECT_FALSE(QFile::exists(path + ".lock"));
    }
}

TEST(LockedRewrite, ALiveHolderMakesItWaitThenFailUntilTheHolderDies) {
    const QString path = test::MakeTempFolder("lock") + "data.ini";
    test::WriteFileBytes(path, "before\n");
    QProcess holder;
    holder.start("flock", {"-o", path + ".lock", "sleep", "30"});
    ASSERT_TRUE(holder.waitForStarted());
    // The holder may not have the lock yet when it has started, so this polls for up to 2 s in 10
    // ms steps.
    for (int i = 0; i < 200 && !lockedByOther(path + ".lock"); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(lockedByOther(path + ".lock"));

    QElapsedTimer timer;
    timer.start();
    QString error;
    EXPECT_FALSE(appendLine(path, &error, 400ms));
    // It waits the full 400 ms, gives up long before the holder's 30 s, and leaves the file as it
    // was.
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_TRUE(error.contains("is being changed by another program")) << error.toStdString();
    EXPECT_EQ(test::ReadFileBytes(path), "before\n");

    // Killed while holding it: the kernel lets go, the lock file stays behind.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    ASSERT_TRUE(QFile::exists(path + ".lock"));
    // The same 400 ms wait now succeeds and appends the line.
    EXPECT_TRUE(appendLine(path, &error, 400ms)) << error.toStdString();
    EXPECT_EQ(test::ReadFileBytes(path), "before\nline\n");
}

TEST(LockedRewrite, AFolderThatRefusesTheLockFileSaysSo) {
    const QString folder = test::MakeTempFolder("lock");
    // With read and search but no write on the folder, the lock file cannot be created.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QString error;
    bool written = true;
    {
        test::PermissionChecksOn checked;
        written = appendLine(folder + "data.ini", &error, 400ms);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains("cannot create the lock file")) << error.toStdString();
    EXPECT_TRUE(error.contains("Permission denied")) << error.toStdString();
    // The error names the real cause rather than another program's lock.
    EXPECT_FALSE(error.contains("another program")) << error.toStdString();
}

} // namespace
