#pragma once
// Loading an encoder plug-in library and finding its entry points.

#include <memory>
#include <string>

#include "encode/acd_abi.h"
#include "platform/runtime_library.h"

namespace vx {

struct PluginEntries {
    AcdInitializeFn Initialize = nullptr;
    AcdInitCompressFn InitCompress = nullptr;
    AcdInitCompress2Fn InitCompress2 = nullptr;
    AcdInitCompress3Fn InitCompress3 = nullptr;
    AcdInitCompress4Fn InitCompress4 = nullptr;
    AcdCompressFn Compress = nullptr;
    AcdDeinitCompressFn DeinitCompress = nullptr;
    AcdConfigureFn Configure = nullptr;

    // Initialize, InitCompress, Compress and DeinitCompress all exist.
    bool Complete() const { return Initialize && InitCompress && Compress && DeinitCompress; }
};

// The "ACD2_" entry points; when none of Initialize, Compress, InitCompress and
// DeinitCompress exists under those names, the whole set under the "ACDPlugIn_" names
// ("Configure" keeps its plain name in both).
PluginEntries LookUpPluginEntries(const RuntimeLibrary& module);

// Loads a plug-in by full path; null when it cannot be loaded.
std::shared_ptr<RuntimeLibrary> LoadPluginModule(const std::string& path);

} // namespace vx
