#include "cd/secread_library.h"

#include <dlfcn.h>

namespace vx {

std::unique_ptr<SecReadLibrary> SecReadLibrary::Load(const std::string& folder,
                                                     std::string* error) {
    const std::string path = folder + SECREAD_LIBRARY_NAME;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = "cannot load " + path + ": " + dlerror();
        return nullptr;
    }
    std::unique_ptr<SecReadLibrary> lib(new SecReadLibrary);
    lib->handle_ = handle;
    bool complete = true;
    auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        if (!slot && complete) {
            *error = path + " lacks the entry point " + name;
            complete = false;
        }
    };
    resolve(lib->RegisterCallback, "fmp31");
    resolve(lib->OpenSession, "fmp32");
    resolve(lib->SetMode, "fmp33");
    resolve(lib->NextSector, "fmp35");
    resolve(lib->CloseSession, "fmp37");
    resolve(lib->SetRange, "fmp39");
    return complete ? std::move(lib) : nullptr;
}

SecReadLibrary::~SecReadLibrary() {
    if (handle_)
        dlclose(handle_);
}

} // namespace vx
