// LD_PRELOAD entry points: the configured device path (drive_config.h) opens, stats and
// answers ioctls as a CD-ROM drive; every other path and descriptor goes to the C library.

#undef _FORTIFY_SOURCE

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include "disc_image.h"
#include "drive.h"
#include "drive_config.h"
#include "ioctl_handler.h"

extern "C" {
// The stat entry points binaries built against older C libraries still call.
int __xstat(int, const char*, struct stat*);
int __xstat64(int, const char*, struct stat64*);
int __lxstat(int, const char*, struct stat*);
int __lxstat64(int, const char*, struct stat64*);
int __fxstat(int, int, struct stat*);
int __fxstat64(int, int, struct stat64*);
int __fxstatat(int, int, const char*, struct stat*, int);
int __fxstatat64(int, int, const char*, struct stat64*, int);
int __open_2(const char*, int);
int __open64_2(const char*, int);
int __openat_2(int, const char*, int);
int __openat64_2(int, const char*, int);
char* __realpath_chk(const char*, char*, size_t);
}

namespace {

using namespace vx::emu;

// The next definition of a C library function, looked up once.
template <typename F> F next(const char* name) {
    // REAL hands this template the type of &name, so F must be a function pointer type.
    static_assert(std::is_pointer_v<F>);
    // RTLD_NEXT skips this library in symbol lookup, so the wrappers below reach the C library
    // instead of calling themselves.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
// Each expansion is a separate lambda with its own function-local static. Every wrapped name is
// therefore resolved once, on its first use, under the C++ thread-safe static initialisation rule.
#define REAL(name)                                                                                 \
    ([]() {                                                                                        \
        static const auto f = next<decltype(&name)>(#name);                                        \
        return f;                                                                                  \
    }())

// Makes the path absolute against the current directory and drops empty, "." and ".." parts as
// text only, without following symbolic links. For example, "dev/./../dev/sr1" with a cwd of "/"
// becomes "/dev/sr1". An empty result when getcwd fails matches no device.
std::string normalPath(const std::string& path) {
    std::string full = path;
    if (full.empty() || full.front() != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return {};
        full = std::string(cwd) + "/" + full;
    }
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < full.size()) {
        const size_t slash = full.find('/', i);
        // When no slash is left, npos as the length takes the rest of the string.
        const std::string part = full.substr(i, slash == std::string::npos ? slash : slash - i);
        i = slash == std::string::npos ? full.size() : slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root stays at the root, so "/.." becomes "/".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

// Built once per process by setup(). rdev keeps minor 0 unless the device name ends in a short
// number.
struct Setup {
    DriveConfig config;
    std::string device; // normalised
    std::string error;
    dev_t rdev = makedev(11, 0);
};

const Setup& setup() {
    // If the configuration cannot be read, the error is kept and the device still comes from
    // VEXCORD_EMU_DEVICE. The path is then still recognised, but drive() fails every use with EIO.
    static const Setup s = [] {
        Setup s;
        if (!ReadDriveConfig(getenv, s.config, &s.error)) {
            std::fprintf(stderr, "vexcord emulated drive: %s\n", s.error.c_str());
            s.config.device = getenv("VEXCORD_EMU_DEVICE") ? getenv("VEXCORD_EMU_DEVICE") : "";
        }
        if (!s.config.device.empty())
            s.device = normalPath(s.config.device);
        // srN is the N-th drive: its minor number says so.
        size_t digits = s.device.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(s.device[digits - 1])))
            --digits;
        // For "/dev/sr12", digits stops at 7, and the two trailing digits give minor 12. A name
        // with no trailing digits, or with four or more, keeps minor 0.
        if (digits < s.device.size() && s.device.size() - digits < 4)
            s.rdev = makedev(11, unsigned(std::atoi(s.device.c_str() + digits)));
        return s;
    }();
    return s;
}

bool isDevice(int dirfd, const char* path) {
    const Setup& s = setup();
    if (s.device.empty() || !path)
        return false;
    // Absolute paths and cwd-relative paths need no lookup. A path relative to a directory
    // descriptor has its directory resolved through the /proc/self/fd link.
    if (path[0] == '/' || dirfd == AT_FDCWD)
        return normalPath(path) == s.device;
    char link[64], dir[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    // readlink does not terminate the text, so one byte is kept free for the NUL written below. A
    // failed lookup counts as "not the device".
    const ssize_t n = readlink(link, dir, sizeof dir - 1);
    if (n <= 0)
        return false;
    dir[n] = 0;
    return normalPath(std::string(dir) + "/" + path) == s.device;
}

// Descriptors that stand for the drive (each an open /dev/null underneath).
constexpr int kMaxFd = 1 << 16;
// One flag per descriptor number below 65536. The flags are atomic so open, close and dup can mark
// descriptors without taking driveMutex. Higher numbers can never be emulated.
std::array<std::atomic<bool>, kMaxFd> emulatedFds;

bool isEmulated(int fd) {
    return fd >= 0 && fd < kMaxFd && emulatedFds[size_t(fd)].load();
}
void mark(int fd, bool on) {
    if (fd >= 0 && fd < kMaxFd)
        emulatedFds[size_t(fd)].store(on);
}

std::mutex driveMutex;
std::unique_ptr<EmulatedDrive> theDrive; // guarded by driveMutex
int logFd = -1;                          // guarded by driveMutex

// Callers hold driveMutex. Each line is prefixed with the process id, lines are dropped when no
// log file is open, and the write result is ignored.
void writeLog(const std::string& line) {
    if (logFd < 0)
        return;
    const std::string text = "[" + std::to_string(getpid()) + "] " + line + "\n";
    (void)!write(logFd, text.data(), text.size());
}

// The drive, made on first use; null (with errno set) when its set-up is wrong.
EmulatedDrive* drive() {
    // The caller must hold driveMutex. Once made, the drive lives for the rest of the process. A
    // failed disc load is not stored, so the next call tries again.
    if (theDrive)
        return theDrive.get();
    const Setup& s = setup();
    if (!s.error.empty()) {
        errno = EIO;
        return nullptr;
    }
    // The log is opened through the real open, which bypasses the device check. If it fails, logFd
    // stays -1 and logging is silently off.
    if (!s.config.logFile.empty() && logFd < 0)
        logFd =
            REAL(open)(s.config.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::unique_ptr<DiscImage> disc;
    // With noDisc set, the drive is made empty, and a blocking open then fails with ENOMEDIUM.
    if (!s.config.noDisc) {
        std::string why;
        disc = DiscImage::Load(s.config.image, &why);
        if (!disc) {
            std::fprintf(stderr, "vexcord emulated drive: %s\n", why.c_str());
            errno = EIO;
            return nullptr;
        }
    }
    theDrive = std::make_unique<EmulatedDrive>(s.config, std::move(disc));
    theDrive->SetLog(writeLog);
    return theDrive.get();
}

int openDevice(int flags) {
    std::unique_lock lock(driveMutex);
    EmulatedDrive* d = drive();
    if (!d)
        return -1;
    // As sr does: a blocking open needs a disc, and a CD-ROM is never opened for writing.
    if (!(flags & O_NONBLOCK) && !d->Ready()) {
        errno = ENOMEDIUM;
        return -1;
    }
    if (!(flags & O_NONBLOCK) && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EROFS;
        return -1;
    }
    // The descriptor is a real kernel descriptor, so fcntl, poll and close work on it. Only the
    // access mode, close-on-exec and non-blocking flags are passed on, so flags such as O_CREAT
    // and O_TRUNC are dropped.
    const int fd = REAL(open)("/dev/null", flags & (O_ACCMODE | O_CLOEXEC | O_NONBLOCK));
    if (fd < 0)
        return -1;
    // A number beyond the flag table cannot be marked, so it is closed and refused with EMFILE.
    if (fd >= kMaxFd) {
        REAL(close)(fd);
        errno = EMFILE;
        return -1;
    }
    mark(fd, true);
    writeLog("open: fd " + std::to_string(fd));
    return fd;
}

int modeArgument(int flags, va_list ap) {
    // The variadic mode exists only with O_CREAT or O_TMPFILE. O_TMPFILE includes the O_DIRECTORY
    // bit, so the whole mask must match, or a plain O_DIRECTORY open would read a missing
    // argument.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, int) : 0;
}

// Reports a block device with mode 0660, owned by the caller's uid and gid and stamped with the
// current time. The inode number comes from the minor: minor 1 gives 7001. The same template fills
// both stat and stat64.
template <typename Stat> void fillStat(Stat* st) {
    std::memset(st, 0, sizeof *st);
    st->st_mode = S_IFBLK | 0660;
    st->st_rdev = setup().rdev;
    st->st_dev = makedev(0, 5);
    st->st_ino = 7000 + minor(setup().rdev);
    st->st_nlink = 1;
    st->st_uid = getuid();
    st->st_gid = getgid();
    st->st_blksize = 2048;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    st->st_atime = st->st_mtime = st->st_ctime = now;
}

// The ioctl is handled under the lock, but the read delay is slept after the lock is released, so
// other threads' ioctls are not held up. errno is set last so the log write cannot overwrite it.
int emulatedIoctl(int fd, unsigned long request, void* arg) {
    IoctlOutcome r;
    uint32_t delay = 0;
    {
        std::unique_lock lock(driveMutex);
        EmulatedDrive* d = drive();
        if (!d)
            return -1;
        r = HandleIoctl(*d, request, arg);
        writeLog("ioctl " + IoctlName(request) + " on fd " + std::to_string(fd) + ": " +
                 (r.result < 0 ? std::string(std::strerror(r.error)) : std::to_string(r.result)));
        delay = r.read ? setup().config.delayMs : 0;
    }
    if (delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (r.result < 0)
        errno = r.error;
    return r.result;
}

} // namespace

extern "C" {

// The mode is pulled out before the path check because only the C library path needs it. The
// device path passes only the flags.
int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int mode = modeArgument(flags, ap);
    va_end(ap);
    if (isDevice(AT_FDCWD, path))
        return openDevice(flags);
    return REAL(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int mode = modeArgument(flags, ap);
    va_end(ap);
    if (isDevice(AT_FDCWD, path))
        return openDevice(flags);
    return REAL(open64)(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int mode = modeArgument(flags, ap);
    va_end(ap);
    if (isDevice(dirfd, path))
        return openDevice(flags);
    return REAL(openat)(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int mode = modeArgument(flags, ap);
    va_end(ap);
    if (isDevice(dirfd, path))
        return openDevice(flags);
    return REAL(openat64)(dirfd, path, flags, mode);
}

// The fortified entry points take no mode argument, so their flags go straight through.
int __open_2(const char* path, int flags) {
    return isDevice(AT_FDCWD, path) ? openDevice(flags) : REAL(__open_2)(path, flags);
}
int __open64_2(const char* path, int flags) {
    return isDevice(AT_FDCWD, path) ? openDevice(flags) : REAL(__open64_2)(path, flags);
}
int __openat_2(int dirfd, const char* path, int flags) {
    return isDevice(dirfd, path) ? openDevice(flags) : REAL(__openat_2)(dirfd, path, flags);
}
int __openat64_2(int dirfd, const char* path, int flags) {
    return isDevice(dirfd, path) ? openDevice(flags) : REAL(__openat64_2)(dirfd, path, flags);
}

// The flag is cleared before the real close. Otherwise, once the number is freed, another thread's
// open could reuse it while it still reads as emulated.
int close(int fd) {
    if (isEmulated(fd)) {
        mark(fd, false);
        std::unique_lock lock(driveMutex);
        writeLog("close: fd " + std::to_string(fd));
    }
    return REAL(close)(fd);
}

// The copy always takes the source's flag. An explicit false clears any stale mark left on a
// reused number.
int dup(int fd) noexcept {
    const int copy = REAL(dup)(fd);
    if (copy >= 0)
        mark(copy, isEmulated(fd));
    return copy;
}

int dup2(int fd, int to) noexcept {
    // The source flag is read before dup2 runs. dup2 may close the target, and whatever flag the
    // target held is overwritten with the source's.
    const bool emulated = isEmulated(fd);
    const int copy = REAL(dup2)(fd, to);
    if (copy >= 0)
        mark(copy, emulated);
    return copy;
}

int dup3(int fd, int to, int flags) noexcept {
    const bool emulated = isEmulated(fd);
    const int copy = REAL(dup3)(fd, to, flags);
    if (copy >= 0)
        mark(copy, emulated);
    return copy;
}

// A pointer-sized argument is always read, because the emulated handler and the real ioctl both
// take it as a pointer.
int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (isEmulated(fd))
        return emulatedIoctl(fd, request, arg);
    return REAL(ioctl)(fd, request, arg);
}

// The path test runs before the C library sees the path, so the device needs no entry in the file
// system.
#define STAT_BY_PATH(name, type)                                                                   \
    int name(const char* path, struct type* st) noexcept {                                         \
        if (isDevice(AT_FDCWD, path)) {                                                            \
            fillStat(st);                                                                          \
            return 0;                                                                              \
        }                                                                                          \
        return REAL(name)(path, st);                                                               \
    }
// lstat gives the same answer as stat for the device path, because the path match never looks at
// links.
STAT_BY_PATH(stat, stat)
STAT_BY_PATH(stat64, stat64)
STAT_BY_PATH(lstat, stat)
STAT_BY_PATH(lstat64, stat64)

#define STAT_BY_FD(name, type)                                                                     \
    int name(int fd, struct type* st) noexcept {                                                   \
        if (isEmulated(fd)) {                                                                      \
            fillStat(st);                                                                          \
            return 0;                                                                              \
        }                                                                                          \
        return REAL(name)(fd, st);                                                                 \
    }
STAT_BY_FD(fstat, stat)
STAT_BY_FD(fstat64, stat64)

#define STAT_AT(name, type)                                                                        \
    int name(int dirfd, const char* path, struct type* st, int flags) noexcept {                   \
        if (((flags & AT_EMPTY_PATH) && !*path) ? isEmulated(dirfd) : isDevice(dirfd, path)) {     \
            fillStat(st);                                                                          \
            return 0;                                                                              \
        }                                                                                          \
        return REAL(name)(dirfd, path, st, flags);                                                 \
    }
STAT_AT(fstatat, stat)
STAT_AT(fstatat64, stat64)

#define XSTAT_BY_PATH(name, type)                                                                  \
    int name(int version, const char* path, struct type* st) {                                     \
        if (isDevice(AT_FDCWD, path)) {                                                            \
            fillStat(st);                                                                          \
            return 0;                                                                              \
        }                                                                                          \
        return REAL(name)(version, path, st);                                                      \
    }
XSTAT_BY_PATH(__xstat, stat)
XSTAT_BY_PATH(__xstat64, stat64)
XSTAT_BY_PATH(__lxstat, stat)
XSTAT_BY_PATH(__lxstat64, stat64)

#define XSTAT_BY_FD(name, type)                                                                    \
    int name(int version, int fd, struct type* st) {                                               \
        if (isEmulated(fd)) {                                                                      \
            fillStat(st);                                                                          \
            return 0;                                                                              \
        }                                                                                          \
        return REAL(name)(version, fd, st);                                                        \
    }
XSTAT_BY_FD(__fxstat, stat)
XSTAT_BY_FD(__fxstat64, stat64)

#define XSTAT_AT(name, type)                                                                       \
    int name(int version, int dirfd, const char* path, struct type* st, int flags) {               \
        if (isDevice(dirfd, path)) {                                                               \
            fillStat(st);                                                                          \
            return 0;                                                                              \
        }                                                                                          \
        return REAL(name)(version, dirfd, path, st, flags);                                        \
    }
XSTAT_AT(__fxstatat, stat)
XSTAT_AT(__fxstatat64, stat64)

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* st) noexcept {
    // AT_EMPTY_PATH with an empty path means the descriptor itself, so the descriptor table is
    // checked instead of the path.
    const bool byFd = (flags & AT_EMPTY_PATH) && !*path;
    if (byFd ? isEmulated(dirfd) : isDevice(dirfd, path)) {
        struct stat plain;
        // The values come from fillStat, so statx and stat agree. Size and block counts stay zero,
        // and only the seconds of each time are set.
        fillStat(&plain);
        std::memset(st, 0, sizeof *st);
        st->stx_mask = STATX_BASIC_STATS;
        st->stx_mode = uint16_t(plain.st_mode);
        st->stx_nlink = 1;
        st->stx_uid = plain.st_uid;
        st->stx_gid = plain.st_gid;
        st->stx_ino = plain.st_ino;
        st->stx_blksize = 2048;
        st->stx_rdev_major = major(plain.st_rdev);
        st->stx_rdev_minor = minor(plain.st_rdev);
        st->stx_dev_major = major(plain.st_dev);
        st->stx_dev_minor = minor(plain.st_dev);
        st->stx_atime.tv_sec = st->stx_mtime.tv_sec = st->stx_ctime.tv_sec = plain.st_mtime;
        return 0;
    }
    return REAL(statx)(dirfd, path, flags, mask, st);
}

// The device path reports success for every mode, including write, although a blocking open for
// writing fails with EROFS.
int access(const char* path, int mode) noexcept {
    if (isDevice(AT_FDCWD, path))
        return 0;
    return REAL(access)(path, mode);
}

// The flags are not looked at for the device path.
int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
    if (isDevice(dirfd, path))
        return 0;
    return REAL(faccessat)(dirfd, path, mode, flags);
}

// The device path resolves to its normalised form. With no buffer given, one of PATH_MAX bytes is
// allocated with malloc, as realpath does, and the caller must free it.
char* realpath(const char* path, char* resolved) noexcept {
    if (!isDevice(AT_FDCWD, path))
        return REAL(realpath)(path, resolved);
    const std::string& device = setup().device;
    // PATH_MAX counts the terminating NUL, so the path must be shorter than that to fit.
    if (device.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    char* out = resolved ? resolved : static_cast<char*>(std::malloc(PATH_MAX));
    if (!out) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(out, device.c_str(), device.size() + 1);
    return out;
}

char* __realpath_chk(const char* path, char* resolved, size_t size) {
    if (!isDevice(AT_FDCWD, path))
        return REAL(__realpath_chk)(path, resolved, size);
    // A caller buffer shorter than PATH_MAX aborts the process. Otherwise the call goes to the
    // realpath wrapper above, not to the C library.
    if (resolved && size < PATH_MAX)
        std::abort(); // as the checked version does for a buffer too small
    return realpath(path, resolved);
}

} // extern "C"
