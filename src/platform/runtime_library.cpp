/*
 * Wraps a dlopen handle together with its path. Lookups go through dlsym on that handle. Each
 * object holds one reference, which its destructor gives back.
 */
#include "platform/runtime_library.h"

#include <dlfcn.h>

namespace vx {

std::unique_ptr<RuntimeLibrary> RuntimeLibrary::Open(const std::string& path, std::string* error) {
    // RTLD_NOW resolves every undefined symbol at load time, so a library with unresolvable
    // references fails here rather than at its first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* reason = dlerror();
            *error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
        }
        return nullptr;
    }
    return std::unique_ptr<RuntimeLibrary>(new RuntimeLibrary(handle, path));
}

RuntimeLibrary::RuntimeLibrary(void* handle, std::string path)
    : handle_(handle), path_(std::move(path)) {}

RuntimeLibrary::~RuntimeLibrary() {
    // This drops this object's own reference. The file is unmapped only when no reference remains,
    // unless KeepForProcessLife has marked it first.
    dlclose(handle_);
}

void RuntimeLibrary::KeepForProcessLife() {
    // Reopening what is loaded only adds the flag; the extra reference goes at once.
    if (void* again = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(again);
}

void* RuntimeLibrary::Find(const std::string& name) const {
    return dlsym(handle_, name.c_str());
}

std::string RuntimeLibrary::MissingText() const {
    return missing_.empty() ? std::string() : path_ + " lacks the entry point " + missing_;
}

} // namespace vx
