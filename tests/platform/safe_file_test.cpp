// Safe replacement of files: the target holds the old file or the new one, never a part,
// and no temporary file outlives a failure.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/safe_file.h"
#include "support/file_size_limit.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// Each call gives a new temporary folder. Callers append names directly, so the path ends with a
// slash.
std::string freshFolder() {
    return test::MakeTempFolder(QStringLiteral("safe")).toStdString();
}

std::string readBytes(const std::string& path) {
    // Returns the whole file as bytes. It is empty when the file cannot be opened, which is also
    // what a missing target compares equal to.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good());
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Every name in the folder, hidden ones too.
std::set<std::string> entries(const std::string& folder) {
    // Hidden names are listed too, which is how left-over temporary files are caught. A folder
    // that cannot be opened gives an empty set.
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        ::closedir(dir);
    }
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    // The permission and special bits (07777) of the path, or 0 when stat fails.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets the process umask for its lifetime and puts the old one back on destruction, so later tests
// start with the umask they had.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

const std::string kOld = "the old contents, which must survive\n";
// 256 KiB, far above the 4096-byte file size limit used below, so such writes fail part-way.
const std::string kBig(256 * 1024, 'n');

TEST(SafeFile, ReplacesOrCreatesTheTargetLeavingNoTemporaryFile) {
    enum class Via { Write, Descriptor, Name };
    struct Case {
        bool targetExists;
        Via via;
    };
    // Each case uses a fresh folder. Writing through the descriptor is only tried over an existing
    // target.
    for (const Case c :
         {Case{false, Via::Write}, Case{true, Via::Write}, Case{true, Via::Descriptor},
          Case{false, Via::Name}, Case{true, Via::Name}}) {
        SCOPED_TRACE(testing::Message()
                     << "exists " << c.targetExists << " via " << static_cast<int>(c.via));
        const std::string folder = freshFolder();
        const std::string target = folder + "album.m3u";
        if (c.targetExists)
            writeBytes(target, kOld);
        SafeFile file;
        ASSERT_TRUE(file.Create(target)) << file.Error().message;
        // rfind from position 0 checks that the temporary path starts with the target's folder.
        EXPECT_EQ(file.TempPath().rfind(folder, 0), 0u); // beside the target
        switch (c.via) {
        case Via::Write:
            ASSERT_TRUE(file.Write(kBig));
            break;
        case Via::Descriptor:
            ASSERT_EQ(::write(file.Fd(), kBig.data(), kBig.size()),
                      static_cast<ssize_t>(kBig.size()));
            break;
        case Via::Name: { // as a codec library opening its output by name does
            FILE* f = std::fopen(file.TempPath().c_str(), "wb");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fwrite(kBig.data(), 1, kBig.size(), f), kBig.size());
            ASSERT_EQ(std::fclose(f), 0);
            break;
        }
        }
        EXPECT_EQ(readBytes(target), c.targetExists ? kOld : ""); // untouched until Commit
        ASSERT_TRUE(file.Commit()) << file.Error().message;
        EXPECT_EQ(readBytes(target), kBig);
        // After Commit only the target remains, so no temporary file is left beside it.
        EXPECT_EQ(entries(folder), std::set<std::string>{"album.m3u"});
        EXPECT_EQ(file.FinalPath(), target);
    }
}

TEST(SafeFile, AFailedOrAbandonedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    struct Case {
        const char* what;
        bool sizeLimit; // writes fail part-way, as on a full disk
        bool commit;    // false: abandoned
        bool explicitDiscard;
    };
    // With the limit, the write fails and Commit is still tried. The abandoned case leaves cleanup
    // to the destructor. The discarded case calls Discard and checks at once that the temporary
    // file is gone.
    const Case cases[] = {
        {"file-size limit", true, true, false},
        {"abandoned", false, false, false},
        {"discarded", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = freshFolder();
        const std::string target = folder + "CDPLAYER.INI";
        writeBytes(target, kOld);
        bool wrote = false, committed = false;
        FileWriteError error;
        {
            SafeFile file;
            ASSERT_TRUE(file.Create(target));
            {
                // The limit covers the write alone, so Commit and the removal of the temporary
                // file run without it.
                std::unique_ptr<test::FileSizeLimit> limit;
                if (c.sizeLimit)
                    limit = std::make_unique<test::FileSizeLimit>(4096);
                wrote = file.Write(kBig);
            }
            if (c.commit)
                committed = file.Commit();
            if (c.explicitDiscard) {
                file.Discard();
                EXPECT_EQ(entries(folder), std::set<std::string>{"CDPLAYER.INI"});
            }
            // The error is copied out before the SafeFile is destroyed so that it can be checked
            // afterwards.
            error = file.Error();
        }
        EXPECT_EQ(wrote, !c.sizeLimit);
        EXPECT_FALSE(committed);
        EXPECT_EQ(readBytes(target), kOld);
        EXPECT_EQ(entries(folder), std::set<std::string>{"CDPLAYER.INI"});
        if (c.sizeLimit) {
            // EFBIG, the error from exceeding a file size limit, counts as a full disk. The
            // message names the target and the step that failed.
            EXPECT_EQ(error.code, EFBIG);
            EXPECT_TRUE(error.DiskFull());
            EXPECT_EQ(error.message.rfind("cannot write " + target + " (writing: ", 0), 0u)
                << error.message;
            EXPECT_NE(error.message.find("free some space"), std::string::npos);
        }
    }
}

TEST(SafeFile, WholeContentsFailAsAWholeUnderAFileSizeLimit) {
    const std::string folder = freshFolder();
    const std::string target = folder + "Vexcord 6.conf";
    writeBytes(target, kOld);
    FileWriteError error;
    bool replaced = true;
    {
        test::FileSizeLimit limit(4096);
        // The whole-contents call keeps the same all-or-nothing rule and reports through the error
        // pointer. Once the limit is lifted, the same call succeeds.
        replaced = ReplaceFileContents(target, kBig, &error);
    }
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(error.DiskFull()) << error.message;
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_EQ(entries(folder), std::set<std::string>{"Vexcord 6.conf"});
    ASSERT_TRUE(ReplaceFileContents(target, "new\n", &error)) << error.message;
    EXPECT_EQ(readBytes(target), "new\n");
}

TEST(SafeFile, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
    // Under a 027 mask, 0666 becomes 0640, the mode expected for a new file. An existing 0604 must
    // stay 0604, though the mask alone would give 0600, so a replaced file keeps its old mode.
    ScopedUmask mask(027);
    struct Case {
        mode_t existing; // 0: no file yet
        mode_t expected;
    };
    const Case cases[] = {{0, 0640}, {0604, 0604}, {0755, 0755}, {0600, 0600}};
    // Both ReplaceFileContents and MoveFileIntoPlace are checked against the same cases.
    for (const bool move : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (move ? "move " : "replace ") << std::oct << c.existing);
            const std::string folder = freshFolder();
            const std::string target = folder + "01. Track.wav";
            if (c.existing)
                writeBytes(target, kOld, c.existing);
            FileWriteError error;
            if (move) {
                const std::string scratch = folder + "01. Track";
                // The scratch file is 0600, yet a new target must come out 0640, so the moved file
                // does not keep the scratch file's own mode.
                writeBytes(scratch, "RIFF", 0600);
                ASSERT_TRUE(MoveFileIntoPlace(scratch, target, &error)) << error.message;
                EXPECT_EQ(entries(folder), std::set<std::string>{"01. Track.wav"});
            } else {
                ASSERT_TRUE(ReplaceFileContents(target, "RIFF", &error)) << error.message;
            }
            EXPECT_EQ(readBytes(target), "RIFF");
            EXPECT_EQ(modeOf(target), c.expected);
        }
    }
}

TEST(SafeFile, ANameNearTheLengthLimitGetsAShortTemporaryName) {
    const std::string folder = freshFolder();
    // 250 characters plus ".flac" make 255, the usual name length limit, so no name longer than
    // the target's can be used for the temporary file.
    const std::string name = std::string(250, 'a') + ".flac";
    SafeFile file;
    ASSERT_TRUE(file.Create(folder + name)) << file.Error().message;
    // The temporary file's own name, the part after the folder, must fit within 255 characters.
    EXPECT_LE(file.TempPath().size() - folder.size(), 255u);
    ASSERT_TRUE(file.Write("fLaC"));
    ASSERT_TRUE(file.Commit()) << file.Error().message;
    EXPECT_EQ(entries(folder), std::set<std::string>{name});
}

TEST(SafeFile, ASymbolicLinkStaysAndTheFileItNamesIsReplaced) {
    const std::string folder = freshFolder();
    ASSERT_EQ(::mkdir((folder + "real").c_str(), 0755), 0);
    writeBytes(folder + "real/settings.conf", kOld, 0600);
    // The link is relative and names real/settings.conf from inside the folder.
    ASSERT_EQ(::symlink("real/settings.conf", (folder + "link.conf").c_str()), 0);
    FileWriteError error;
    ASSERT_TRUE(ReplaceFileContents(folder + "link.conf", "new\n", &error)) << error.message;
    struct stat st {};
    // lstat looks at the link itself. It must still be a link, the file it names must have the new
    // contents and its 0600 mode, and no temporary file may be left beside that file.
    ASSERT_EQ(::lstat((folder + "link.conf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(folder + "real/settings.conf"), "new\n");
    EXPECT_EQ(modeOf(folder + "real/settings.conf"), 0600u);
    EXPECT_EQ(entries(folder + "real"), std::set<std::string>{"settings.conf"});
}

TEST(SafeFile, TargetsThatCannotBeReplacedFailAtCreate) {
    const std::string folder = freshFolder();
    ASSERT_EQ(::mkdir((folder + "taken.wav").c_str(), 0755), 0);
    writeBytes(folder + "file", kOld);
    ASSERT_EQ(::symlink("nowhere", (folder + "dangling").c_str()), 0);
    struct Case {
        std::string path;
        int code;
    };
    // Each target fails at Create with the error shown: a folder, a missing parent, a parent that
    // is a regular file, a link to nothing, a device that is not a regular file, and an empty
    // path.
    const Case cases[] = {
        {folder + "taken.wav", EISDIR},
        {folder + "missing/x.wav", ENOENT},
        {folder + "file/x.wav", ENOTDIR},
        {folder + "dangling", ENOENT},
        {"/dev/null", EINVAL},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SafeFile file;
        EXPECT_FALSE(file.Create(c.path));
        EXPECT_EQ(file.Error().code, c.code);
        EXPECT_EQ(file.Error().message.rfind("cannot write " + c.path, 0), 0u);
        EXPECT_FALSE(file.Write("x")); // the first error stays
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Error().code, c.code);
    }
    // None of the failures made anything in the folder or touched the existing file.
    EXPECT_EQ(entries(folder), (std::set<std::string>{"dangling", "file", "taken.wav"}));
    EXPECT_EQ(readBytes(folder + "file"), kOld);

    // A scratch file that cannot be moved stays where it was for the caller to deal with.
    writeBytes(folder + "scratch", "RIFF");
    // Moving onto a folder fails, and the scratch file keeps its contents where it was.
    EXPECT_FALSE(MoveFileIntoPlace(folder + "scratch", folder + "taken.wav"));
    EXPECT_EQ(readBytes(folder + "scratch"), "RIFF");
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// Only temporary files of the same target that no live writer holds are taken away: a
// writer killed outright leaves an unlocked one; a running writer's stays; the user's files
// and other targets' temporaries stay whatever they are called.
TEST(SafeFile, StaleTemporariesOfTheTargetGoAndLiveOnesStay) {
    const std::string folder = freshFolder();
    const std::string target = folder + "out.wav";
    // The live writer's temporary file is made first and kept open, so it must survive the cleanup
    // that the next Create does.
    SafeFile live;
    ASSERT_TRUE(live.Create(target));
    ASSERT_TRUE(live.Write("live"));
    // Two stale names, one for each pattern: a hidden ".<target>.<six characters>.part" and the
    // shorter ".vx-<six characters>.part". writeBytes closes both, so no writer holds them.
    const std::string stale = folder + ".out.wav.Ab12Cd.part";
    const std::string shortStale = folder + ".vx-Zz99Yy.part";
    writeBytes(stale, "left by a killed writer");
    writeBytes(shortStale, "left by a killed writer");
    // Near misses that must survive. Each one breaks a single part of the pattern.
    const std::vector<std::string> kept = {
        ".out.wav.part",          // no unique part: not a name of ours
        "out.wav.Ab12Cd.part",    // not hidden
        ".other.wav.Ab12Cd.part", // another target's
        ".out.wav.Ab12Cd.partx",  // another ending
        ".out.wav.Ab1.part",      // too short a unique part
    };
    for (const std::string& name : kept)
        writeBytes(folder + name, "the user's");
    ASSERT_EQ(::mkdir((folder + ".out.wav.Qq11Ww.part").c_str(), 0755), 0);

    SafeFile next;
    // Create on the same target is what clears the stale temporaries.
    ASSERT_TRUE(next.Create(target));
    const std::set<std::string> names = entries(folder);
    EXPECT_FALSE(names.count(".out.wav.Ab12Cd.part"));
    EXPECT_FALSE(names.count(".vx-Zz99Yy.part"));
    for (const std::string& name : kept)
        EXPECT_EQ(readBytes(folder + name), "the user's") << name;
    EXPECT_TRUE(names.count(".out.wav.Qq11Ww.part")); // a folder is never ours
    // The live writer still finishes its file.
    next.Discard();
    // Commit needs the live temporary file, so success shows the cleanup left it in place.
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(readBytes(target), "live");
}

// A temporary file held by a writer in another process is not stale either.
TEST(SafeFile, ATemporaryFileLockedByAnotherProcessStays) {
    const std::string folder = freshFolder();
    const std::string target = folder + "song.flac";
    const std::string held = folder + ".song.flac.Hh22Jj.part";
    writeBytes(held, "being written");
    // The pipe lets the child say when it holds the lock, so the parent's cleanup cannot run
    // before the lock is taken.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens the file, takes an exclusive flock, signals, then waits in pause until
        // it is killed. _exit runs only if pause returns.
        const int fd = ::open(held.c_str(), O_RDWR);
        ::flock(fd, LOCK_EX);
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        ::pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // While a living process holds the lock, the file is not stale and stays.
    RemoveStaleTemporaries(target);
    EXPECT_EQ(readBytes(held), "being written");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Its writer gone, the same file is stale.
    RemoveStaleTemporaries(target);
    // The flock went away with the killed child's descriptors, so this second cleanup removed the
    // file.
    EXPECT_FALSE(entries(folder).count(".song.flac.Hh22Jj.part"));
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
} // namespace vx
