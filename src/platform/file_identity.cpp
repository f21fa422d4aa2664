/*
 * Matches the descriptor's device and inode against lstat of the name, so a symbolic link never
 * matches.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace vx {

bool NameLeadsTo(const std::string& path, int fd) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace vx
