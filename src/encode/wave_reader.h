#pragma once
// Streams the sample data out of an existing RIFF WAV file.

#include <exception>
#include <string>

#include "encode/riff_wave_file.h"
#include "encode/wave_format.h"

namespace vx {

// Thrown by CWaveReader. Codes: 1 the file cannot be opened; 2 a read, chunk ascent or
// seek failed, or a read came up short; 3 no RIFF chunk of form "WAVE"; 4 no "fmt " chunk,
// or no "data" chunk after it; 5 no memory for the format block; 6 the "data" chunk is
// empty.
class XWaveReader : public std::exception {
public:
    explicit XWaveReader(int code) : code(code) {}
    const char* what() const noexcept override;
    int code;
};

// The reader's code for a parsing step (0 for Ok).
int WaveReaderCode(RiffWaveStep step);

// Accepts any format tag, channel count and sample size: callers check the format.
class CWaveReader {
public:
    // Opens the file (UTF-8 name) and positions it at the first data byte, or throws.
    explicit CWaveReader(const char* fileName);
    ~CWaveReader();
    CWaveReader(const CWaveReader&) = delete;
    CWaveReader& operator=(const CWaveReader&) = delete;

    // Points format at the reader's copy of the "fmt " chunk (owned by the reader, readable
    // as a whole record even when the chunk is shorter) and returns the chunk's length.
    int GetWaveFormat(tWAVEFORMATEX*& format);
    // Sample bytes in the "data" chunk (those present, if the file was cut short).
    unsigned GetLength() const { return length_; }
    // The file ends before its "data" chunk does.
    bool IsTruncated() const { return wave_.Truncated(); }
    // Reads exactly bytes bytes or throws 2; a request past the end of the data throws 2.
    int Read(void* buffer, unsigned bytes);
    // Closes the file if open, then deletes it.
    void Delete();

private:
    RiffWaveFile wave_;
    unsigned length_ = 0;
    unsigned left_ = 0;
    std::string fileName_;
    bool open_ = false;
};

} // namespace vx
