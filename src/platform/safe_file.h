#pragma once
// Writing a file so that its name always holds either the old file whole or the new one
// whole: the bytes go to a temporary file in the same folder, reach the disk, and the
// temporary file is renamed over the target; then the folder itself is flushed.
//
// Temporary files are named ".<name>.XXXXXX.part" (".vx-XXXXXX.part" for names near the
// length limit) and stay locked (flock) while their writer lives.
//
// The new file takes the old one's permission bits, or 0666 less the umask when there was
// none. A target that is a symbolic link stays one: the file it names is replaced.

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// Whether errno means "no room": a full disk, a quota or a file-size limit.
bool IsDiskFullError(int code);

// Why a write failed: the errno of the call that failed and a message for the user that
// names the file, the step and what to do.
struct FileWriteError {
    int code = 0;
    std::string message;

    bool DiskFull() const { return IsDiskFullError(code); }
};

// Removes the temporary files that writers of finalPath left behind when they died (killed,
// crashed, the power gone). A live writer keeps its temporary file locked, so only dead
// writers' files go. SafeFile::Create does this for its target.
void RemoveStaleTemporaries(const std::string& finalPath);

// One file being written. Destroying it without Commit removes the temporary file, so an
// abandoned or failed write leaves the target as it was. Any failure also removes it at
// once; later calls then fail with the first error.
class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file beside finalPath, open for reading and writing. Fails when
    // the folder refuses it, when finalPath is a folder, or when an existing target may
    // not be written (its read-only mode is respected).
    bool Create(const std::string& finalPath);

    bool IsOpen() const { return fd_ >= 0; }
    // The temporary file, for code that writes through the descriptor or opens the file by
    // name (codec libraries do); whatever is written there is what Commit puts in place.
    int Fd() const { return fd_; }
    const std::string& TempPath() const { return temp_; }
    // The name given to Create.
    const std::string& FinalPath() const { return final_; }

    // Writes all of data at the descriptor's position.
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

    // Flushes the file to the disk, renames it over the target and flushes the folder.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

    const FileWriteError& Error() const { return error_; }

private:
    bool fail(const char* step, int code);

    std::string final_;  // as given
    std::string target_; // what the rename replaces (a link's destination)
    std::string temp_;
    int fd_ = -1;
    FileWriteError error_;
};

// Replaces the file at path with bytes (creating it when missing). False, with the reason
// in error, when any step fails; path then still holds its old contents.
bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         FileWriteError* error = nullptr);

// Puts a finished scratch file under path the same way: flushed, given the mode the target
// has (or a new file would get), renamed over it, the folder flushed. The scratch file must
// be on the same file system; it stays where it is when this fails.
bool MoveFileIntoPlace(const std::string& scratchPath, const std::string& path,
                       FileWriteError* error = nullptr);

} // namespace vx
