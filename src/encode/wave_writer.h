#pragma once
// Creates a RIFF WAV file (or a headerless raw file) and streams sample data into it.

#include <cstdint>
#include <exception>
#include <string>

#include "encode/buffered_file.h"
#include "encode/wave_format.h"

namespace vx {

// Thrown by CWaveWriter. Codes: 1 the file cannot be created; 2 writing the header, the
// data or the closing chunk sizes failed. The file is already closed when it is thrown;
// the partial file stays on disk for the caller to delete.
class XWaveWriter : public std::exception {
public:
    explicit XWaveWriter(int code) : code(code) {}
    const char* what() const noexcept override;
    int code;
};

class CWaveWriter {
public:
    // Creates the folders along the path and the file (UTF-8 name), replacing an existing
    // one. riff = false writes a raw stream without any header.
    CWaveWriter(const char* fileName, bool riff);
    ~CWaveWriter();
    CWaveWriter(const CWaveWriter&) = delete;
    CWaveWriter& operator=(const CWaveWriter&) = delete;

    // Writes "RIFF"/"WAVE", the "fmt " chunk and opens "data". The chunk holds the 16-byte
    // PCM record for format tag 1, otherwise the whole record with its cbSize extra bytes.
    // Raw mode: does nothing.
    void WriteHeader(const tWAVEFORMATEX* format);
    // Appends exactly bytes bytes; 0 does nothing.
    void WriteData(const void* data, unsigned bytes);
    // Fills in the chunk sizes (adding the pad byte after odd data) and closes. Nothing
    // happens when the file is not open.
    void Close();
    // Closes without reporting errors, then deletes the file.
    void Delete();

    bool IsOpen() const { return open_; }

private:
    [[noreturn]] void Fail();

    BufferedFile file_;
    bool riff_;
    bool open_ = false;
    bool headerWritten_ = false;
    std::string fileName_;
    int64_t riffSizeAt_ = 4;
    int64_t dataSizeAt_ = 0;
    uint64_t dataBytes_ = 0;
    uint64_t headerBytes_ = 0; // everything before the first data byte
};

} // namespace vx
