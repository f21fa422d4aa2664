#pragma once
// The FFmpeg module (platform/ffmpeg_module_api.h), loaded from the program folder the
// first time something encodes through FFmpeg and kept until the process ends. One load
// serves the program and every plug-in.

#include <memory>
#include <string>

#include "platform/ffmpeg_module_api.h"

namespace vx {

// Where the module is loaded from.
std::string FfmpegModulePath();

// The module's entry table; null when it cannot be loaded, with the reason in *error (the
// reason is also written once to standard error, as every encoder over FFmpeg is then
// unavailable).
const VxFfmpegApi* FfmpegModule(std::string* error = nullptr);

class RuntimeLibrary;

// The module loaded for a question or two and let go again: a process that never encodes
// through FFmpeg does not carry FFmpeg's libraries through its work.
class BriefFfmpegModule {
public:
    explicit BriefFfmpegModule(std::string* error = nullptr);
    ~BriefFfmpegModule();
    BriefFfmpegModule(const BriefFfmpegModule&) = delete;
    BriefFfmpegModule& operator=(const BriefFfmpegModule&) = delete;

    // Null when the module could not be loaded.
    const VxFfmpegApi* Api() const { return api_; }

private:
    std::unique_ptr<RuntimeLibrary> library_;
    const VxFfmpegApi* api_ = nullptr;
};

} // namespace vx
