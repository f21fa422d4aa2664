#include "cd/cd_library.h"

#include <dlfcn.h>

namespace vx {

std::shared_ptr<CdLibrary> CdLibrary::Load(const std::string& folder, std::string* error) {
    const std::string path = folder + CDDA_LIBRARY_NAME;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = "cannot load " + path + ": " + dlerror();
        return nullptr;
    }
    std::shared_ptr<CdLibrary> lib(new CdLibrary);
    lib->handle_ = handle;
    lib->folder_ = folder;
    bool complete = true;
    auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        if (!slot && complete) {
            *error = path + " lacks the entry point " + name;
            complete = false;
        }
    };
    CdLibraryCalls& c = lib->calls_;
    resolve(c.Initialize2, "CD_Initialize2");
    resolve(c.GetDeviceCount, "CD_GetDeviceCount");
    resolve(c.GetDevices, "CD_GetDevices");
    resolve(c.TestUnitReady, "CD_TestUnitReady");
    resolve(c.ReadTOC, "CD_ReadTOC");
    resolve(c.ReadFullTOC, "CD_ReadFullTOC");
    resolve(c.ReadCDText, "CD_ReadCDText");
    resolve(c.ReadCDCapacity, "CD_ReadCDCapacity");
    resolve(c.Seek, "CD_Seek");
    resolve(c.ReadCurrentPos, "CD_ReadCurrentPos");
    resolve(c.Start, "CD_Start");
    resolve(c.SetSpeed, "CD_SetSpeed");
    resolve(c.GetMaxBuffer, "CD_GetMaxBuffer");
    resolve(c.AllocateBuffer, "CD_AllocateBuffer");
    resolve(c.FreeBuffer, "CD_FreeBuffer");
    resolve(c.PrepareCDDA, "CD_PrepareCDDA");
    resolve(c.ReadCDDA, "CD_ReadCDDA");
    resolve(c.Eject, "CD_Eject");
    resolve(c.Load, "CD_Load");
    resolve(c.Lock, "CD_Lock");
    resolve(c.Unlock, "CD_Unlock");
    resolve(c.GetSpeed, "CD_GetSpeed");
    resolve(c.LockVolume, "CD_LockVolume");
    resolve(c.UnlockVolume, "CD_UnlockVolume");
    resolve(c.ReadCDTextNew, "CD_ReadCDTextNew");
    resolve(c.FreeCDText, "CD_FreeCDText");
    if (!complete)
        return nullptr; // the destructor unloads it
    return lib;
}

CdLibrary::~CdLibrary() {
    if (handle_)
        dlclose(handle_);
}

} // namespace vx
