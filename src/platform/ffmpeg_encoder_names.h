#pragma once
// Whether libavcodec has an encoder of a given name, answered at start-up without loading
// FFmpeg. The names are kept in a file together with what they were learnt from: the
// identity (device, inode, size, modification time) of the FFmpeg module, of its folder, of
// the libavcodec it loaded and of the loader's library cache, and the library search path.
// While all of these are as recorded, the kept names answer; otherwise the module is loaded
// and asked, and the file is written again.

#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vx {

// The helper program, in the program folder: vexcord-ffmpeg-encoders LIST-FILE.
inline constexpr const char* kFfmpegEncodersHelper = "vexcord-ffmpeg-encoders";

class FfmpegEncoderNames {
public:
    enum class Source { Nothing, KeptList, Module };

    // The names kept in listFile, for the module at FfmpegModulePath().
    explicit FfmpegEncoderNames(std::string listFile);

    bool Has(const std::string& encoder);
    // Where the names came from; Nothing when the module could not be loaded either.
    // Module: asked now, by the helper program or, without it, in this process.
    Source From();

    // The helper's work: asks the module in this process and keeps the list. False when
    // the module could not be asked or the list not kept.
    bool AskModuleHere();

private:
    void learn();
    bool readKeptList();
    bool askHelper();
    bool askModule();

    std::string listFile_;
    std::once_flag learnt_;
    std::set<std::string> names_;
    Source source_ = Source::Nothing;
};

// A kept list is a few kilobytes; anything much larger is not one.
inline constexpr size_t kMaxKeptListBytes = 256 * 1024;
inline constexpr size_t kMaxEncoderNameBytes = 64;

// The names of a kept list (text), when it is whole and everything it was learnt from is as
// it records: the module at module, the library search path searchPath, and the files it
// names. Nothing otherwise.
std::optional<std::set<std::string>> ParseKeptEncoderList(std::string_view text,
                                                          const std::string& module,
                                                          const std::string& searchPath);

// The process's answer, kept in the user's cache folder.
bool FfmpegHasEncoder(const std::string& encoder);

} // namespace vx
