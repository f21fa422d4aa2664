/*
 * Loads the FFmpeg module once per process and hands out its entry table. load opens the library
 * at FfmpegModulePath, looks up the single entry symbol and accepts the table only when its
 * version matches, then pins the library for the process's life. FfmpegModule runs load under
 * call_once, reports a failure to standard error that one time, and returns the same result to
 * every later caller.
 */
#include "platform/ffmpeg_module.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/folders.h"
#include "platform/runtime_library.h"

namespace vx {
namespace {

struct Loaded {
    std::unique_ptr<RuntimeLibrary> library;
    const VxFfmpegApi* api = nullptr;
    std::string error;
};

Loaded load() {
    Loaded l;
    l.library = RuntimeLibrary::Open(FfmpegModulePath(), &l.error);
    if (!l.library)
        return l;
    const auto entry = reinterpret_cast<VxFfmpegApiFn>(l.library->Find(VX_FFMPEG_API_ENTRY));
    const VxFfmpegApi* api = entry ? entry() : nullptr;
    if (!api || api->version != VX_FFMPEG_API_VERSION) {
        l.error = l.library->Path() + " is not the FFmpeg module of this version of the program";
        // Dropping the library leaves api null, so a wrong version looks to callers like a missing
        // module.
        l.library.reset();
        return l;
    }
    // Encoders, writers and their code stay in use wherever the module was first asked for.
    l.library->KeepForProcessLife();
    l.api = api;
    return l;
}

} // namespace

std::string FfmpegModulePath() {
    return LibraryFolder() + VX_FFMPEG_MODULE_NAME;
}

const VxFfmpegApi* FfmpegModule(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] {
        loaded = load();
        if (!loaded.api)
            std::fprintf(stderr,
                         "vexcord: %s; encoding and decoding through FFmpeg are unavailable "
                         "(reinstalling the program brings the module back)\n",
                         loaded.error.c_str());
    });
    if (!loaded.api && error)
        *error = loaded.error;
    return loaded.api;
}

} // namespace vx
