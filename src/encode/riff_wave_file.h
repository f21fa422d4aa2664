#pragma once
// Finds the format and sample data of a RIFF WAVE file. Shared by the readers and the
// normaliser, which report the same steps under their own exception codes.
//
// What real files carry is tolerated: any chunks before, between and after "fmt " and
// "data" (LIST/INFO, fact, cue ...), odd-sized chunks with their pad byte, and a missing
// final pad byte. A RIFF or "data" size running past the end of the file (a truncated
// file, or a stream written without sizes) is cut to the bytes the file really holds.
// Nothing is ever read outside the file or the chunk it belongs to.

#include <cstdint>
#include <memory>

#include "encode/buffered_file.h"
#include "encode/wave_format.h"

namespace vx {

enum class RiffWaveStep {
    Ok,
    Open,         // the file cannot be opened
    NotWave,      // no "RIFF" chunk of form "WAVE"
    NoFormat,     // no "fmt " chunk
    FormatMemory, // the format block is too large to hold
    FormatRead,   // the "fmt " chunk cannot be read whole
    Ascend,       // leaving the "fmt " chunk failed
    NoData,       // no "data" chunk after "fmt "
    EmptyData,    // the "data" chunk holds no bytes
    Seek,         // the first data byte cannot be reached
};

// A "fmt " chunk larger than the record plus the largest codec data it can announce is
// not a wave format.
inline constexpr uint32_t kMaxFormatBlockBytes = sizeof(tWAVEFORMATEX) + 0xFFFF;

class RiffWaveFile {
public:
    // Parses the file and leaves it positioned at the first data byte.
    RiffWaveStep Open(const char* path, BufferedFile::Mode mode);

    BufferedFile& File() { return file_; }
    // The "fmt " chunk as stored; the block is at least a whole tWAVEFORMATEX, zero-filled
    // past the chunk, so its fields can always be read.
    tWAVEFORMATEX* Format() const { return reinterpret_cast<tWAVEFORMATEX*>(format_.get()); }
    uint32_t FormatLength() const { return formatLength_; }
    int64_t DataStart() const { return dataStart_; }
    uint32_t DataLength() const { return dataLength_; }
    // The "data" chunk claims more bytes than the file holds.
    bool Truncated() const { return truncated_; }

private:
    struct Chunk {
        char id[4];
        uint32_t size;
        int64_t start; // first byte after the 8-byte header
    };
    bool FindChunk(const char* id, int64_t from, int64_t end, Chunk& found);
    bool ReadHeader(int64_t at, Chunk& chunk);

    BufferedFile file_;
    std::unique_ptr<uint8_t[]> format_;
    uint32_t formatLength_ = 0;
    int64_t dataStart_ = 0;
    uint32_t dataLength_ = 0;
    bool truncated_ = false;
};

} // namespace vx
