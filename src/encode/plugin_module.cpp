#include "encode/plugin_module.h"

#include <dlfcn.h>

namespace vx {
namespace {

template <typename Fn> Fn entry(void* module, const std::string& prefix, const char* name) {
    return reinterpret_cast<Fn>(dlsym(module, (prefix + name).c_str()));
}

PluginEntries lookUp(void* module, const std::string& prefix) {
    PluginEntries e;
    e.Initialize = entry<AcdInitializeFn>(module, prefix, "Initialize");
    e.InitCompress = entry<AcdInitCompressFn>(module, prefix, "InitCompress");
    e.InitCompress2 = entry<AcdInitCompress2Fn>(module, prefix, "InitCompress2");
    e.InitCompress3 = entry<AcdInitCompress3Fn>(module, prefix, "InitCompress3");
    e.Compress = entry<AcdCompressFn>(module, prefix, "Compress");
    e.DeinitCompress = entry<AcdDeinitCompressFn>(module, prefix, "DeinitCompress");
    e.Configure = entry<AcdConfigureFn>(module, "", "Configure");
    return e;
}

} // namespace

PluginEntries LookUpPluginEntries(void* module) {
    PluginEntries e = lookUp(module, "ACD2_");
    if (!e.Initialize && !e.Compress && !e.InitCompress && !e.DeinitCompress)
        e = lookUp(module, "ACDPlugIn_");
    return e;
}

void* LoadPluginModule(const std::string& path) {
    // Local symbols: plug-ins built over different libraries never see each other's.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void UnloadPluginModule(void* module) {
    if (module)
        dlclose(module);
}

} // namespace vx
