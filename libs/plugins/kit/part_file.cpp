#include "part_file.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vx::plugin {
namespace {

// The mode a plainly created file would get (mkstemp makes it 0600).
mode_t creationMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0644;
}

} // namespace

PartFile::~PartFile() {
    Discard();
}

bool PartFile::Create(const std::string& finalPath) {
    Discard();
    final_ = finalPath;
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    const std::string name = finalPath.substr(folder.size());
    struct stat st {};
    // An output name taken by a folder can never be replaced: fail now, not at the end.
    if (name.empty() || (stat(finalPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return false;
    // Names near the file-system limit get a short temporary name instead.
    std::string pattern =
        folder + (name.size() < 200 ? "." + name : std::string(".vx")) + ".XXXXXX.part";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemps(buf.data(), 5);
    if (fd < 0)
        return false;
    fchmod(fd, creationMode());
    close(fd);
    temp_ = buf.data();
    return true;
}

bool PartFile::Commit() {
    if (temp_.empty())
        return false;
    if (std::rename(temp_.c_str(), final_.c_str()) != 0)
        return false;
    temp_.clear();
    return true;
}

void PartFile::Discard() {
    if (!temp_.empty())
        unlink(temp_.c_str());
    temp_.clear();
}

} // namespace vx::plugin
