#include "platform/safe_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file_identity.h"

namespace vx {
namespace {

constexpr size_t kMaxNameBytes = 255;
constexpr char kTempSuffix[] = ".part";
constexpr int kTempSuffixBytes = sizeof kTempSuffix - 1;
constexpr size_t kUniqueBytes = 6; // mkstemp's XXXXXX

// Read, not set: umask(0) and back would race with files other threads create meanwhile.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0)
            continue;
        char* end = nullptr;
        const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
        if (end != line.c_str() + 6)
            return static_cast<mode_t>(mask) & 0777;
    }
    return 077; // cannot tell: keep the file private
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string describe(const std::string& path, const char* step, int code) {
    std::string message = "cannot write " + path + " (" + step + ": " + std::strerror(code) + ")";
    if (IsDiskFullError(code))
        message += "; free some space on the disk and try again";
    else if (code == EACCES || code == EPERM || code == EROFS)
        message += "; check that the file and its folder may be written";
    return message;
}

struct Failure {
    const char* step = nullptr;
    int code = 0;
    explicit operator bool() const { return code != 0; }
};

// The file a rename over path must replace: path itself, or where a symbolic link leads.
Failure resolveTarget(const std::string& path, std::string& target) {
    if (path.empty())
        return {"the name is empty", ENOENT};
    if (path.back() == '/')
        return {"the name is a folder", EISDIR};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return {};
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real)
        return {"following the symbolic link", errno};
    target = real.get();
    return {};
}

// The mode the new file gets: the old file's permission bits, else 0666 less the umask.
// An old file that is not a plain file, or that its mode makes read-only, is not replaced.
Failure modeFor(const std::string& target, mode_t& mode) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return {"looking at the existing file", errno};
        mode = 0666 & ~currentUmask();
        return {};
    }
    if (S_ISDIR(st.st_mode))
        return {"the name is a folder", EISDIR};
    if (!S_ISREG(st.st_mode))
        return {"the name is not a plain file", EINVAL};
    if (::access(target.c_str(), W_OK) != 0)
        return {"the existing file may not be written", errno};
    mode = st.st_mode & 0777;
    return {};
}

// Whether name is one of our temporary names for target's base name: ".<base>.XXXXXX.part",
// or the short form used when that would be too long.
bool isTempNameFor(const std::string& name, const std::string& base) {
    const size_t unique = kUniqueBytes + kTempSuffixBytes;
    if (name.size() <= unique ||
        name.compare(name.size() - kTempSuffixBytes, kTempSuffixBytes, kTempSuffix) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - unique);
    return stem == "." + base + "." || stem == ".vx-";
}

std::string tempPattern(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string stem = "." + target.substr(folder.size()) + ".";
    // A name near the file-system limit would leave no room for the unique part.
    if (stem.size() + kUniqueBytes + kTempSuffixBytes <= kMaxNameBytes)
        return folder + stem + "XXXXXX" + kTempSuffix;
    return folder + ".vx-XXXXXX" + kTempSuffix;
}

Failure syncFolderOf(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {"opening its folder", errno};
    Failure failure;
    if (::fsync(fd) != 0)
        failure = {"flushing its folder to the disk", errno};
    if (::close(fd) != 0 && !failure)
        failure = {"flushing its folder to the disk", errno};
    return failure;
}

// Flushes and closes fd (the file at from), renames from over to and flushes to's folder.
// renamed tells whether from is gone.
Failure putInPlace(int fd, const std::string& from, const std::string& to, bool& renamed) {
    renamed = false;
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return {"flushing the new file to the disk", code};
    }
    if (::close(fd) != 0)
        return {"closing the new file", errno};
    if (::rename(from.c_str(), to.c_str()) != 0)
        return {"renaming the new file into place", errno};
    renamed = true;
    return syncFolderOf(to);
}

} // namespace

bool IsDiskFullError(int code) {
    return code == ENOSPC || code == EFBIG || code == EDQUOT;
}

SafeFile::~SafeFile() {
    Discard();
}

bool SafeFile::fail(const char* step, int code) {
    if (error_.code == 0)
        error_ = {code, describe(final_, step, code)};
    Discard();
    return false;
}

void RemoveStaleTemporaries(const std::string& finalPath) {
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : finalPath.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (base.empty())
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTempNameFor(name, base))
            continue;
        const int fd =
            ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        // Every writer holds its temporary file locked; an unlocked one lost its writer.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(folder + name, fd))
            ::unlinkat(dirFd, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool SafeFile::Create(const std::string& finalPath) {
    Discard();
    error_ = {};
    final_ = finalPath;
    if (Failure f = resolveTarget(finalPath, target_))
        return fail(f.step, f.code);
    mode_t mode = 0;
    if (Failure f = modeFor(target_, mode))
        return fail(f.step, f.code);
    RemoveStaleTemporaries(target_);
    const std::string pattern = tempPattern(target_);
    for (int attempt = 0;; ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemps(name.data(), kTempSuffixBytes, O_CLOEXEC);
        if (fd < 0)
            return fail("creating a temporary file beside it", errno);
        fd_ = fd;
        temp_ = name.data();
        // A file system without locks (some network and FUSE ones) refuses the cleaner's
        // lock too, so nothing there is ever taken for stale.
        (void)::flock(fd_, LOCK_EX | LOCK_NB);
        // Another writer's clean-up may have taken the file between its creation and the
        // lock: then it is gone from the folder, and a new one is made.
        if (NameLeadsTo(temp_, fd_))
            break;
        ::close(fd_);
        fd_ = -1;
        temp_.clear();
        if (attempt == 3)
            return fail("creating a temporary file beside it", EAGAIN);
    }
    if (::fchmod(fd_, mode) != 0)
        return fail("setting the new file's permissions", errno);
    return true;
}

bool SafeFile::Write(const void* data, size_t size) {
    if (fd_ < 0)
        return fail("writing", EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("writing", errno);
        if (n == 0)
            return fail("writing", EIO);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SafeFile::Commit() {
    if (fd_ < 0)
        return fail("finishing", EBADF);
    const int fd = fd_;
    fd_ = -1; // closed by putInPlace whatever happens
    bool renamed = false;
    const Failure f = putInPlace(fd, temp_, target_, renamed);
    if (renamed)
        temp_.clear();
    return f ? fail(f.step, f.code) : true;
}

void SafeFile::Discard() {
    // Nothing here can harm the target: it is only ever touched by the rename.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, FileWriteError* error) {
    SafeFile file;
    if (file.Create(path) && file.Write(bytes) && file.Commit())
        return true;
    if (error)
        *error = file.Error();
    return false;
}

bool MoveFileIntoPlace(const std::string& scratchPath, const std::string& path,
                       FileWriteError* error) {
    auto failed = [&](const Failure& f) {
        if (error)
            *error = {f.code, describe(path, f.step, f.code)};
        return false;
    };
    std::string target;
    if (Failure f = resolveTarget(path, target))
        return failed(f);
    mode_t mode = 0;
    if (Failure f = modeFor(target, mode))
        return failed(f);
    const int fd = ::open(scratchPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed({"opening the finished file", errno});
    if (::fchmod(fd, mode) != 0) {
        const int code = errno;
        ::close(fd);
        return failed({"setting the new file's permissions", code});
    }
    bool renamed = false;
    if (Failure f = putInPlace(fd, scratchPath, target, renamed))
        return failed(f);
    return true;
}

} // namespace vx
