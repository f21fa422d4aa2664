/*
 * Computes where the program's and the user's files live, each folder ending in '/'.
 * Program-relative folders start from the /proc/self/exe link and prefer an install folder found
 * relative to it. User folders follow the XDG variables, taking only absolute values and falling
 * back to fixed places under the home folder. The runtime folder is created, then checked for
 * private ownership, with a fresh mkdtemp folder as the fallback.
 */
#include "platform/folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

std::string withSlash(std::string s) {
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

std::string envFolder(const char* name) {
    const char* v = std::getenv(name);
    // XDG says relative values are invalid and must be ignored.
    if (v && v[0] == '/')
        return withSlash(v);
    return {};
}

// Reads XDG_MUSIC_DIR="$HOME/…" from user-dirs.dirs, the file xdg-user-dirs keeps.
std::string xdgMusicDir() {
    std::string cfg = envFolder("XDG_CONFIG_HOME");
    if (cfg.empty())
        cfg = HomeFolder() + ".config/";
    std::ifstream in(cfg + "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_MUSIC_DIR=\"";
    while (std::getline(in, line)) {
        // Needs a closing quote and at least one byte after the key, so a bare XDG_MUSIC_DIR=" is
        // skipped; an empty value is passed over later.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Only a leading $HOME/ is expanded; a value starting with another variable is not
        // absolute and is skipped, and later lines are still read.
        if (value.rfind("$HOME/", 0) == 0)
            value = HomeFolder() + value.substr(6);
        if (!value.empty() && value[0] == '/')
            return withSlash(value);
    }
    return {};
}

} // namespace

std::string ProgramFolder() {
    char buf[PATH_MAX];
    // readlink does not terminate the buffer, so n sets the string's length; on failure the
    // current folder "./" stands in.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "./";
    std::string exe(buf, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

namespace {

// An installed program finds its folders relative to bin/; a build tree has none of them.
std::string installedOrProgramFolder(const char* fromProgram) {
    const std::string program = ProgramFolder();
    // Resolved, so paths shown to the user read /usr/share/… rather than /usr/bin/../share/….
    char resolved[PATH_MAX];
    struct stat st {};
    // Used only when the resolved path exists and is a folder; otherwise the program folder itself
    // serves.
    if (realpath((program + fromProgram).c_str(), resolved) && stat(resolved, &st) == 0 &&
        S_ISDIR(st.st_mode))
        return withSlash(resolved);
    return program;
}

} // namespace

std::string LibraryFolder() {
    return installedOrProgramFolder(VX_LIBRARY_FROM_PROGRAM);
}

std::string DataFolder() {
    return installedOrProgramFolder(VX_DATA_FROM_PROGRAM);
}

std::string HomeFolder() {
    if (std::string h = envFolder("HOME"); !h.empty())
        return h;
    // An absolute HOME wins; otherwise the password entry, and /tmp/ as the last resort.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return withSlash(pw->pw_dir);
    return "/tmp/";
}

std::string UserConfigFolder() {
    std::string base = envFolder("XDG_CONFIG_HOME");
    if (base.empty())
        base = HomeFolder() + ".config/";
    // The config folder stops at "Quillbent/", unlike the data and cache folders, which add
    // "Vexcord 6/".
    return base + "Quillbent/";
}

std::string UserDataFolder() {
    std::string base = envFolder("XDG_DATA_HOME");
    if (base.empty())
        base = HomeFolder() + ".local/share/";
    return base + "Quillbent/Vexcord 6/";
}

std::string UserCacheFolder() {
    std::string base = envFolder("XDG_CACHE_HOME");
    if (base.empty())
        base = HomeFolder() + ".cache/";
    return base + "Quillbent/Vexcord 6/";
}

std::string UserMusicFolder() {
    if (std::string m = xdgMusicDir(); !m.empty())
        return m;
    return HomeFolder() + "Music/";
}

std::string UserRuntimeFolder() {
    std::string base = envFolder("XDG_RUNTIME_DIR");
    std::string folder =
        base.empty() ? "/tmp/vexcord-" + std::to_string(getuid()) + "/" : base + "vexcord/";
    // Its result is ignored; the lstat check below decides whether the folder is used.
    EnsureFolder(folder, 0700);
    // A shared /tmp lets others plant the folder first: use it only when it is ours alone.
    struct stat st {};
    // lstat does not follow links, so a link in place of the folder fails S_ISDIR; another owner
    // or any group or other permission bit also sends it to a fresh mkdtemp folder.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0) {
        char tmpl[] = "/tmp/vexcord-XXXXXX";
        if (const char* made = mkdtemp(tmpl))
            return withSlash(made);
    }
    return folder;
}

bool EnsureFolder(const std::string& folder, unsigned mode) {
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // For "/a/b/" this makes "/a", "/a/b" and then "/a/b/" again; components that already
        // exist give EEXIST and are passed over.
        size_t next = folder.find('/', pos + 1);
        path = folder.substr(0, next);
        if (!path.empty() && path != "/")
            if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
                return false;
        pos = next;
    }
    struct stat st {};
    // A file already at the name also gives EEXIST above, so this final check returns false for
    // it.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace vx
