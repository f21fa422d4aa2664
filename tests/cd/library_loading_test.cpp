// The run-time libraries are found by name in a folder; a missing library or entry point
// is reported by name, and a complete library loads.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

#include "cd/cd_library.h"
#include "cd/secread_library.h"
#include "platform/folders.h"
#include "platform/runtime_library.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// Appends "/" when it is missing so that file names can be joined on directly.
std::string programFolder() {
    std::string folder = vx::ProgramFolder();
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

// A folder holding `library` under the name `as`.
std::string folderWith(const char* library, const char* as) {
    // Each call makes its own temporary folder, and the copy takes the new name so that a load
    // goes by that name.
    const std::string folder = vx::test::MakeTempFolder("libs").toStdString();
    fs::copy_file(programFolder() + library, folder + as);
    return folder;
}

TEST(RuntimeLibrary, ResolvesEntriesAndNamesTheFirstMissingOne) {
    std::string error;
    // The library named SECREAD_LIBRARY_NAME is opened from the program folder, and error is
    // filled only when the open fails.
    auto lib = vx::RuntimeLibrary::Open(programFolder() + SECREAD_LIBRARY_NAME, &error);
    ASSERT_TRUE(lib) << error;
    void (*present)() = nullptr;
    void (*absent)() = nullptr;
    void (*alsoAbsent)() = nullptr;
    // Require fills the pointer with the named entry when the library has it, and leaves it null
    // otherwise.
    lib->Require(present, "fmp31");
    EXPECT_TRUE(present);
    EXPECT_TRUE(lib->Complete());
    // Both missing entries leave their pointers null, yet MissingText names only the first one
    // asked for.
    lib->Require(absent, "CD_Initialize2");
    lib->Require(alsoAbsent, "fmp99");
    EXPECT_FALSE(absent);
    EXPECT_FALSE(lib->Complete());
    EXPECT_EQ(lib->MissingText(),
              programFolder() + SECREAD_LIBRARY_NAME + " lacks the entry point CD_Initialize2");
}

TEST(RuntimeLibrary, AMissingOrBrokenFileIsRefusedWithItsPath) {
    const std::string folder = vx::test::MakeTempFolder("libs").toStdString();
    // A file that exists but is not a shared object, set against one that does not exist at all.
    const std::string notALibrary = folder + "junk.so";
    FILE* f = std::fopen(notALibrary.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("not an ELF file", f);
    std::fclose(f);
    for (const std::string& path : {folder + "missing.so", notALibrary}) {
        std::string error;
        EXPECT_FALSE(vx::RuntimeLibrary::Open(path, &error));
        // rfind at position 0 checks that the error begins with "cannot load " and the path,
        // whatever the loader adds after it.
        EXPECT_EQ(error.rfind("cannot load " + path + ": ", 0), 0u) << error;
    }
}

// Whether the file is mapped in this process, without loading it.
bool isLoaded(const std::string& path) {
    // RTLD_NOLOAD returns a handle only if the file is already mapped, without mapping it, and the
    // extra reference is dropped at once.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(RuntimeLibrary, UnloadsWithItsLastOwnerUnlessKeptForTheProcessLife) {
    for (const bool keep : {false, true}) {
        // A copy of its own, so nothing else in the process holds it.
        const std::string path = folderWith(SECREAD_LIBRARY_NAME, "copy.so") + "copy.so";
        {
            std::string error;
            auto lib = vx::RuntimeLibrary::Open(path, &error);
            ASSERT_TRUE(lib) << error;
            EXPECT_TRUE(isLoaded(path));
            if (keep)
                lib->KeepForProcessLife();
        }
        // Once lib leaves its scope the library must be unmapped, unless KeepForProcessLife was
        // called.
        EXPECT_EQ(isLoaded(path), keep) << (keep ? "kept" : "not kept");
    }
}

TEST(RuntimeLibrary, TheCdAndErrorRecoveryLibrariesLoadOnlyWhenComplete) {
    std::string error;
    EXPECT_TRUE(vx::CdLibrary::Load(programFolder(), &error)) << error;
    EXPECT_TRUE(vx::SecReadLibrary::Load(programFolder(), &error)) << error;

    // Each library under the other's name: present, but without the entry points.
    const std::string swapped = folderWith(SECREAD_LIBRARY_NAME, CDDA_LIBRARY_NAME);
    fs::copy_file(programFolder() + CDDA_LIBRARY_NAME, swapped + SECREAD_LIBRARY_NAME);
    EXPECT_FALSE(vx::CdLibrary::Load(swapped, &error));
    // The error names CD_Initialize2 as the entry missing from the misnamed file.
    EXPECT_EQ(error, swapped + CDDA_LIBRARY_NAME + " lacks the entry point CD_Initialize2");
    EXPECT_FALSE(vx::SecReadLibrary::Load(swapped, &error));
    EXPECT_EQ(error, swapped + SECREAD_LIBRARY_NAME + " lacks the entry point fmp31");

    const std::string empty = vx::test::MakeTempFolder("libs").toStdString();
    // An empty folder fails on opening the file itself, so the message names the path rather than
    // an entry point.
    EXPECT_FALSE(vx::CdLibrary::Load(empty, &error));
    EXPECT_NE(error.find("cannot load " + empty + CDDA_LIBRARY_NAME), std::string::npos);
}

} // namespace
