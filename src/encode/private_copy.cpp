/*
 * Copies a shared library under a random "tmp%08X.so" name in a given folder.
 * MakePrivateLibraryCopy draws names and skips any that lstat finds. copyExclusive then creates
 * the target with O_EXCL, so a name taken in the meantime makes the copy fail rather than be
 * overwritten. A failed copy removes its partial target. After 100 failed draws, or once the
 * source is unreadable, the result is empty.
 */
#include "encode/private_copy.h"

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

// Copies a file to a name that must not exist yet.
bool copyExclusive(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL makes creation fail if the name appeared after the lstat check, which the caller
    // answers by drawing another name.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (out < 0) {
        close(in);
        return false;
    }
    char buf[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0)
            break;
        // A write that returns fewer bytes than were read counts as failure, as does a read error.
        if (n < 0 || write(out, buf, static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    close(in);
    // Closing the output can report a deferred write error, so its result decides success as well.
    if (close(out) != 0)
        ok = false;
    if (!ok)
        unlink(to.c_str());
    return ok;
}

} // namespace

std::string MakePrivateLibraryCopy(const std::string& library, const std::string& copyFolder) {
    std::string folder = copyFolder;
    // An empty folder stays empty, so the copy's name is then relative to the working directory.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::random_device seed;
    std::mt19937 draw(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint32_t n = static_cast<uint32_t>(draw()) * static_cast<uint32_t>(draw()) *
                               static_cast<uint32_t>(draw()) +
                           static_cast<uint32_t>(draw());
        char name[32];
        std::snprintf(name, sizeof name, "tmp%08X.so", n);
        const std::string copy = folder + name;
        struct stat st {};
        if (lstat(copy.c_str(), &st) == 0)
            continue;
        // Another process may take the name between the look and the copy: draw again.
        if (copyExclusive(library, copy))
            return copy;
        // A copy that fails while the source is still readable is retried under a new name; an
        // unreadable source ends the attempts at once.
        if (access(library.c_str(), R_OK) != 0)
            return {};
    }
    return {};
}

} // namespace vx
