#pragma once
// An output written under a temporary name in its final folder and renamed into place
// when complete, so an abandoned or failed encode never leaves a partial file behind and
// never destroys an older file of the same name.

#include <string>

namespace vx::plugin {

class PartFile {
public:
    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Creates the temporary file beside finalPath; false when the folder refuses it.
    bool Create(const std::string& finalPath);
    // The temporary file's path, for libraries that open outputs by name.
    const std::string& TempPath() const { return temp_; }
    const std::string& FinalPath() const { return final_; }
    // Moves the file into place (replacing an older one); false on failure.
    bool Commit();
    // Deletes the temporary file.
    void Discard();

private:
    std::string final_;
    std::string temp_;
};

} // namespace vx::plugin
