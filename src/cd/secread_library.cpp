/*
 * Opens the error-recovery library found in a folder and binds its exports by name. The six
 * Require calls must all succeed, and when Complete fails the result is null with MissingText as
 * the error. fmp40 is looked up on its own and may stay null. The returned object owns the library
 * handle, which keeps its function pointers valid for as long as the object lives.
 */
#include "cd/secread_library.h"

namespace vx {

std::unique_ptr<SecReadLibrary> SecReadLibrary::Load(const std::string& folder,
                                                     std::string* error) {
    auto library = RuntimeLibrary::Open(folder + SECREAD_LIBRARY_NAME, error);
    if (!library)
        return nullptr;
    std::unique_ptr<SecReadLibrary> lib(new SecReadLibrary);
    library->Require(lib->RegisterCallback, "fmp31");
    library->Require(lib->OpenSession, "fmp32");
    library->Require(lib->SetMode, "fmp33");
    library->Require(lib->NextSector, "fmp35");
    library->Require(lib->CloseSession, "fmp37");
    library->Require(lib->SetRange, "fmp39");
    lib->SetRereads = reinterpret_cast<fmp40_t>(library->Find("fmp40"));
    if (!library->Complete()) {
        if (error)
            *error = library->MissingText();
        return nullptr;
    }
    lib->library_ = std::move(library);
    return lib;
}

} // namespace vx
