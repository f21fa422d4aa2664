/*
 * Loads the CD audio access library from a folder and fills a table of its entry points. Required
 * entry points go through Require, and Complete then decides whether the load succeeds, with
 * MissingText giving the reason when it does not. Two optional entry points are looked up with
 * Find and may stay null.
 */
#include "cd/cd_library.h"

namespace vx {

std::shared_ptr<CdLibrary> CdLibrary::Load(const std::string& folder, std::string* error) {
    auto library = RuntimeLibrary::Open(folder + CDDA_LIBRARY_NAME, error);
    if (!library)
        return nullptr;
    // Built with new rather than make_shared because the constructor is private.
    std::shared_ptr<CdLibrary> lib(new CdLibrary);
    lib->folder_ = folder;
    CdLibraryCalls& c = lib->calls_;
    RuntimeLibrary& l = *library;
    l.Require(c.Initialize2, "CD_Initialize2");
    l.Require(c.GetDeviceCount, "CD_GetDeviceCount");
    l.Require(c.GetDevices, "CD_GetDevices");
    l.Require(c.TestUnitReady, "CD_TestUnitReady");
    l.Require(c.ReadTOC, "CD_ReadTOC");
    l.Require(c.ReadFullTOC, "CD_ReadFullTOC");
    l.Require(c.ReadCDText, "CD_ReadCDText");
    l.Require(c.ReadCDCapacity, "CD_ReadCDCapacity");
    l.Require(c.Seek, "CD_Seek");
    l.Require(c.ReadCurrentPos, "CD_ReadCurrentPos");
    l.Require(c.Start, "CD_Start");
    l.Require(c.SetSpeed, "CD_SetSpeed");
    l.Require(c.GetMaxBuffer, "CD_GetMaxBuffer");
    l.Require(c.AllocateBuffer, "CD_AllocateBuffer");
    l.Require(c.FreeBuffer, "CD_FreeBuffer");
    l.Require(c.PrepareCDDA, "CD_PrepareCDDA");
    l.Require(c.ReadCDDA, "CD_ReadCDDA");
    l.Require(c.Eject, "CD_Eject");
    l.Require(c.Load, "CD_Load");
    l.Require(c.Lock, "CD_Lock");
    l.Require(c.Unlock, "CD_Unlock");
    l.Require(c.GetSpeed, "CD_GetSpeed");
    l.Require(c.LockVolume, "CD_LockVolume");
    l.Require(c.UnlockVolume, "CD_UnlockVolume");
    l.Require(c.ReadCDTextNew, "CD_ReadCDTextNew");
    l.Require(c.FreeCDText, "CD_FreeCDText");
    // Optional entry points: a missing one leaves its slot null instead of failing the load.
    c.GetDevicePath = reinterpret_cast<CD_GetDevicePath_t>(l.Find("CD_GetDevicePath"));
    c.ReadDiscCodes = reinterpret_cast<CD_ReadDiscCodes_t>(l.Find("CD_ReadDiscCodes"));
    if (!l.Complete()) {
        if (error)
            *error = l.MissingText();
        return nullptr;
    }
    // The library is handed over only on success; any early return destroys the local handle, so a
    // returned object always holds an open library.
    lib->library_ = std::move(library);
    return lib;
}

} // namespace vx
