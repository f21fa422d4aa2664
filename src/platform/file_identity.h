#pragma once
// Whether a name still leads to a file held open: a lock or a check made on the open file
// means nothing once another program has removed or replaced the name.

#include <string>

namespace vx {

// True when path (not followed if it is a symbolic link) is the file open as fd.
bool NameLeadsTo(const std::string& path, int fd);

} // namespace vx
