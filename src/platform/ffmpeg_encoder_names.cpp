/*
 * Answers whether libavcodec has a named encoder by trying sources in order, once per object: the
 * kept list file, then a helper program that asks the module and rewrites that file, and finally
 * the module loaded in this process. readKeptList hands the file's text to ParseKeptEncoderList.
 * That parser accepts the text only when the header and library search path match, the recorded
 * stat identity of every listed file still holds, and the module's own path is among those files.
 * askModule fills names_ from the module's ListEncoders and writes the list in the same format, so
 * a later read can succeed. Has and From both run learn first, so either may trigger the work.
 */
#include "platform/ffmpeg_encoder_names.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/child_process.h"
#include "platform/ffmpeg_module.h"
#include "platform/folders.h"
#include "platform/safe_file.h"

namespace vx {
namespace {

// First line of every kept list; any text whose first line differs is refused, so changing it
// makes older lists be learnt again.
constexpr const char* kHeader = "Vexcord FFmpeg encoders 1";
// Recorded so that rewriting the loader's cache invalidates the kept names; unlike the other
// recorded files, askModule lets it be absent.
constexpr const char* kLoaderCache = "/etc/ld.so.cache";

// Changes whenever the file is replaced or rewritten.
std::optional<std::string> identity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    std::ostringstream out;
    // Fields are "DEV INO SIZE SECONDS NANOSECONDS", one space apart, the same string a "file"
    // line holds; a failed stat gives nullopt, which never equals a recorded string.
    out << st.st_dev << ' ' << st.st_ino << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << ' '
        << st.st_mtim.tv_nsec;
    return out.str();
}

// Unset and empty both give "", so the list's second line reads "path " in either case.
std::string librarySearchPath() {
    const char* v = std::getenv("LD_LIBRARY_PATH");
    return v ? v : "";
}

// Keeps the trailing slash: "/usr/lib/vx/m.so" gives "/usr/lib/vx/"; with no slash, npos + 1 wraps
// to 0 and the result is "".
std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

FfmpegEncoderNames::FfmpegEncoderNames(std::string listFile) : listFile_(std::move(listFile)) {}

bool FfmpegEncoderNames::Has(const std::string& encoder) {
    learn();
    return names_.count(encoder) != 0;
}

FfmpegEncoderNames::Source FfmpegEncoderNames::From() {
    learn();
    return source_;
}

void FfmpegEncoderNames::learn() {
    // Concurrent first callers wait for the single pass; if every source fails, source_ stays
    // Nothing and names_ stays empty, so Has answers false.
    std::call_once(learnt_, [this] {
        if (readKeptList())
            source_ = Source::KeptList;
        else if (askHelper() && readKeptList())
            source_ = Source::Module;
        else
            askModule();
    });
}

bool FfmpegEncoderNames::readKeptList() {
    std::ifstream in(listFile_, std::ios::binary);
    // Reads at most one byte past the limit, so an oversized file reaches the parser one byte too
    // long and is refused; a missing file reads nothing and fails the header check.
    std::string text(kMaxKeptListBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    std::optional<std::set<std::string>> names =
        ParseKeptEncoderList(text, FfmpegModulePath(), librarySearchPath());
    if (!names)
        return false;
    names_ = std::move(*names);
    return true;
}

std::optional<std::set<std::string>> ParseKeptEncoderList(std::string_view text,
                                                          const std::string& module,
                                                          const std::string& searchPath) {
    if (text.size() > kMaxKeptListBytes)
        return std::nullopt;
    std::vector<std::string_view> lines;
    // A final newline adds no empty line ("a\nb\n" gives two), but "a\n\nb" keeps an empty middle
    // line, which fails as neither an encoder nor a file line.
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < 2 || lines[0] != kHeader || lines[1] != "path " + searchPath)
        return std::nullopt;
    bool moduleSeen = false;
    std::set<std::string> names;
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.rfind("encoder ", 0) == 0) {
            // 8 is the length of "encoder "; duplicate names collapse in the set.
            const std::string_view name = line.substr(8);
            if (name.empty() || name.size() > kMaxEncoderNameBytes)
                return std::nullopt;
            names.emplace(name);
            continue;
        }
        // "file DEV INO SIZE SECONDS NANOSECONDS PATH"
        if (line.rfind("file ", 0) != 0)
            return std::nullopt;
        // The five searches stop at the space after NANOSECONDS: for "file 1 2 3 4 5 /x" at ends
        // at 14, comparing "1 2 3 4 5" and taking path "/x", which may itself hold spaces.
        size_t at = 5;
        for (int field = 0; field < 5 && at != std::string_view::npos; ++field)
            at = line.find(' ', at + 1);
        if (at == std::string_view::npos)
            return std::nullopt;
        const std::string path(line.substr(at + 1));
        if (identity(path) != line.substr(5, at - 5))
            return std::nullopt;
        // The module's path must be among the files, so a list made for a module elsewhere is
        // refused even when all its files are unchanged.
        moduleSeen = moduleSeen || path == module;
    }
    if (!moduleSeen)
        return std::nullopt;
    return names;
}

// FFmpeg's libraries cannot be unloaded once loaded (some of them never let go), so a
// process that only wants the names has a helper load them: a rip to WAV then never carries
// FFmpeg's megabytes.
bool FfmpegEncoderNames::askHelper() {
    const std::string helper = LibraryFolder() + kFfmpegEncodersHelper;
    // Without an executable helper beside the libraries, learn goes on to the in-process module.
    if (::access(helper.c_str(), X_OK) != 0)
        return false;
    std::string error;
    std::optional<ChildProcess> child = ChildProcess::Start({helper, listFile_}, error);
    if (!child)
        return false;
    constexpr auto kStep = std::chrono::milliseconds(5);
    constexpr auto kLongest = std::chrono::seconds(20);
    // Polls every 5 ms; a helper still running after 20 s is terminated and counts as a failure.
    for (auto waited = std::chrono::milliseconds(0); child->Running(); waited += kStep) {
        if (waited >= kLongest) {
            child->Terminate(0);
            return false;
        }
        std::this_thread::sleep_for(kStep);
    }
    // The helper's main returns 0 only when AskModuleHere succeeded, meaning the list was written.
    return child->ExitCode() == 0;
}

// Skips learn and its once flag, so the helper always asks the module and rewrites the list.
bool FfmpegEncoderNames::AskModuleHere() {
    return askModule();
}

bool FfmpegEncoderNames::askModule() {
    // Says once why when FFmpeg is unavailable.
    const VxFfmpegApi* api = FfmpegModule();
    if (!api)
        return false;
    api->ListEncoders(
        [](void* names, const char* name) {
            static_cast<std::set<std::string>*>(names)->insert(name);
        },
        &names_);
    // Set before the list is written, so the names serve this process even when keeping them fails
    // below.
    source_ = Source::Module;

    const std::string searchPath = librarySearchPath();
    // A newline would break the line-based format, so no list is kept; the names learnt still
    // answer.
    if (searchPath.find('\n') != std::string::npos)
        return false;
    const std::string module = FfmpegModulePath();
    // The folder is recorded too, so adding or removing entries there changes its modification
    // time and invalidates the list.
    std::vector<std::string> files = {module, folderOf(module), api->EncoderLibraryPath(),
                                      kLoaderCache};
    std::string text = std::string(kHeader) + "\npath " + searchPath + '\n';
    for (const std::string& file : files) {
        const std::optional<std::string> id = identity(file);
        // Without its own identity nothing would tell a changed libavcodec: keep no list.
        if (!id && file != kLoaderCache)
            return false;
        if (file.find('\n') != std::string::npos)
            return false;
        if (id)
            text += "file " + *id + ' ' + file + '\n';
    }
    // The set yields sorted names, so equal inputs write identical files.
    for (const std::string& name : names_)
        text += "encoder " + name + '\n';
    // Only saves work later: a list that cannot be written is simply made again next time.
    return EnsureFolder(folderOf(listFile_)) && ReplaceFileContents(listFile_, text);
}

bool FfmpegHasEncoder(const std::string& encoder) {
    // Built once per process on first call; its learn then runs at most once.
    static FfmpegEncoderNames names(UserCacheFolder() + "ffmpeg-encoders");
    return names.Has(encoder);
}

} // namespace vx
