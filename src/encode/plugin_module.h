#pragma once
// Loading an encoder plug-in library and finding its entry points.

#include <string>

#include "encode/acd_abi.h"

namespace vx {

struct PluginEntries {
    AcdInitializeFn Initialize = nullptr;
    AcdInitCompressFn InitCompress = nullptr;
    AcdInitCompress2Fn InitCompress2 = nullptr;
    AcdInitCompress3Fn InitCompress3 = nullptr;
    AcdCompressFn Compress = nullptr;
    AcdDeinitCompressFn DeinitCompress = nullptr;
    AcdConfigureFn Configure = nullptr;

    // Initialize, InitCompress, Compress and DeinitCompress all exist.
    bool Complete() const { return Initialize && InitCompress && Compress && DeinitCompress; }
};

// The "ACD2_" entry points; when none of Initialize, Compress, InitCompress and
// DeinitCompress exists under those names, the whole set under the "ACDPlugIn_" names
// ("Configure" keeps its plain name in both).
PluginEntries LookUpPluginEntries(void* module);

// Loads a library by full path; null when it cannot be loaded.
void* LoadPluginModule(const std::string& path);
void UnloadPluginModule(void* module);

} // namespace vx
