#pragma once
// The error-recovery reading library (read modes 2-4), loaded afresh for every reading.

#include <memory>
#include <string>

#include "cd/secread_api.h"
#include "platform/runtime_library.h"

namespace vx {

class SecReadLibrary {
public:
    // Null when the library or one of its six entry points is missing.
    static std::unique_ptr<SecReadLibrary> Load(const std::string& folder, std::string* error);
    SecReadLibrary(const SecReadLibrary&) = delete;
    SecReadLibrary& operator=(const SecReadLibrary&) = delete;

    fmp31_t RegisterCallback = nullptr;
    fmp32_t OpenSession = nullptr;
    fmp33_t SetMode = nullptr;
    fmp35_t NextSector = nullptr;
    fmp37_t CloseSession = nullptr;
    fmp39_t SetRange = nullptr;
    fmp40_t SetRereads = nullptr; // may be missing

private:
    SecReadLibrary() = default;
    std::unique_ptr<RuntimeLibrary> library_;
};

} // namespace vx
