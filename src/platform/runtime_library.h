#pragma once
// A run-time library loaded by path from the program folder, and its entry points looked
// up by name: the one loader behind the CD access library, the error-recovery library and
// the encoder plug-ins.

#include <memory>
#include <string>

namespace vx {

class RuntimeLibrary {
public:
    // Loads the library with its symbols kept to itself, so libraries built over different
    // codec versions never bind to each other's code. Null on failure, with
    // "cannot load PATH: reason" in *error.
    static std::unique_ptr<RuntimeLibrary> Open(const std::string& path, std::string* error);
    ~RuntimeLibrary();
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

    const std::string& Path() const { return path_; }
    // The loader's handle: the same for every RuntimeLibrary of one loaded file.
    void* Handle() const { return handle_; }

    // Keeps the library mapped after its last RuntimeLibrary goes, until the process ends,
    // so entry points and records it handed out stay valid.
    void KeepForProcessLife();

    // The entry point, or null when the library has none of that name.
    void* Find(const std::string& name) const;

    // Looks up a required entry point into slot. The first one missing is remembered, so a
    // caller resolves a whole table and then asks Complete() once.
    template <typename Fn> void Require(Fn& slot, const char* name) {
        slot = reinterpret_cast<Fn>(Find(name));
        if (!slot && missing_.empty())
            missing_ = name;
    }
    bool Complete() const { return missing_.empty(); }
    // "PATH lacks the entry point NAME" for the first required entry that was missing.
    std::string MissingText() const;

private:
    RuntimeLibrary(void* handle, std::string path);

    void* handle_;
    std::string path_;
    std::string missing_;
};

} // namespace vx
