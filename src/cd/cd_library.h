#pragma once
// The CD audio access library, loaded by name from the program folder. All 26 entry points
// must resolve, or the program runs without CD readers.

#include <memory>
#include <string>

#include "cd/cdda_api.h"
#include "platform/runtime_library.h"

namespace vx {

struct CdLibraryCalls {
    CD_Initialize2_t Initialize2;
    CD_GetDeviceCount_t GetDeviceCount;
    CD_GetDevices_t GetDevices;
    CD_TestUnitReady_t TestUnitReady;
    CD_ReadTOC_t ReadTOC;
    CD_ReadFullTOC_t ReadFullTOC;
    CD_ReadCDText_t ReadCDText;
    CD_ReadCDCapacity_t ReadCDCapacity;
    CD_Seek_t Seek;
    CD_ReadCurrentPos_t ReadCurrentPos;
    CD_Start_t Start;
    CD_SetSpeed_t SetSpeed;
    CD_GetMaxBuffer_t GetMaxBuffer;
    CD_AllocateBuffer_t AllocateBuffer;
    CD_FreeBuffer_t FreeBuffer;
    CD_PrepareCDDA_t PrepareCDDA;
    CD_ReadCDDA_t ReadCDDA;
    CD_Device_t Eject;
    CD_Device_t Load;
    CD_Device_t Lock;
    CD_Device_t Unlock;
    CD_GetSpeed_t GetSpeed;
    CD_LockVolume_t LockVolume;
    CD_UnlockVolume_t UnlockVolume;
    CD_ReadCDTextNew_t ReadCDTextNew;
    CD_FreeCDText_t FreeCDText;
    CD_GetDevicePath_t GetDevicePath; // null when the library lacks it
    CD_ReadDiscCodes_t ReadDiscCodes; // null when the library lacks it
};

class CdLibrary {
public:
    // Loads the library from the folder (with a trailing "/"); null when it is missing or
    // lacks an entry point (the reason in *error).
    static std::shared_ptr<CdLibrary> Load(const std::string& folder, std::string* error);
    CdLibrary(const CdLibrary&) = delete;
    CdLibrary& operator=(const CdLibrary&) = delete;

    const CdLibraryCalls& Calls() const { return calls_; }
    // The folder it was loaded from; the error-recovery library is looked for there too.
    const std::string& Folder() const { return folder_; }

private:
    CdLibrary() = default;
    std::unique_ptr<RuntimeLibrary> library_;
    CdLibraryCalls calls_{};
    std::string folder_;
};

} // namespace vx
