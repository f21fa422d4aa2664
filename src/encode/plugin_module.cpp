/*
 * Resolves an encoder plug-in's exported functions by name and loads plug-in libraries by path.
 * LookUpPluginEntries tries the "ACD2_" prefixed names first. It falls back to the "ACDPlugIn_"
 * names only when none of the four core entries resolved. Configure is looked up without a prefix
 * on both passes.
 */
#include "encode/plugin_module.h"

namespace vx {
namespace {

template <typename Fn>
Fn entry(const RuntimeLibrary& module, const std::string& prefix, const char* name) {
    return reinterpret_cast<Fn>(module.Find(prefix + name));
}

PluginEntries lookUp(const RuntimeLibrary& module, const std::string& prefix) {
    PluginEntries e;
    e.Initialize = entry<AcdInitializeFn>(module, prefix, "Initialize");
    e.InitCompress = entry<AcdInitCompressFn>(module, prefix, "InitCompress");
    e.InitCompress2 = entry<AcdInitCompress2Fn>(module, prefix, "InitCompress2");
    e.InitCompress3 = entry<AcdInitCompress3Fn>(module, prefix, "InitCompress3");
    e.InitCompress4 = entry<AcdInitCompress4Fn>(module, prefix, "InitCompress4");
    e.Compress = entry<AcdCompressFn>(module, prefix, "Compress");
    e.DeinitCompress = entry<AcdDeinitCompressFn>(module, prefix, "DeinitCompress");
    e.Configure = entry<AcdConfigureFn>(module, "", "Configure");
    return e;
}

} // namespace

PluginEntries LookUpPluginEntries(const RuntimeLibrary& module) {
    PluginEntries e = lookUp(module, "ACD2_");
    // The fallback replaces the whole set, so a library that exports, say, only ACD2_InitCompress2
    // keeps its ACD2_ results. Every field is re-read under ACDPlugIn_ only when all four core
    // entries are null.
    if (!e.Initialize && !e.Compress && !e.InitCompress && !e.DeinitCompress)
        e = lookUp(module, "ACDPlugIn_");
    return e;
}

std::shared_ptr<RuntimeLibrary> LoadPluginModule(const std::string& path) {
    return RuntimeLibrary::Open(path, nullptr);
}

} // namespace vx
