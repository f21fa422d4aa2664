/*
 * Walks RIFF chunk headers to find the WAVE form, its "fmt " block and its "data" chunk, keeping
 * every read inside the file and the enclosing chunk. Open drives the search, and FindChunk steps
 * from header to header through ReadHeader and PaddedEnd. The format block is copied into a
 * zero-filled buffer, and the data bounds are recorded and clipped to the file size.
 */
#include "encode/riff_wave_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vx {
namespace {

uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Chunk bodies occupy an even number of bytes: start 100 with size 5 ends at 106, and size 6 also
// ends at 106.
int64_t PaddedEnd(int64_t start, uint32_t size) {
    return start + int64_t(size) + (size & 1);
}

} // namespace

bool RiffWaveFile::ReadHeader(int64_t at, Chunk& chunk) {
    uint8_t header[8];
    if (!file_.Seek(at) || file_.Read(header, sizeof header) != sizeof header)
        return false;
    std::memcpy(chunk.id, header, 4);
    chunk.size = LittleEndian32(header + 4);
    chunk.start = at + 8;
    return true;
}

bool RiffWaveFile::FindChunk(const char* id, int64_t from, int64_t end, Chunk& found) {
    // The test at + 8 <= end keeps a header from being read across end. After a mismatch the next
    // header starts past the padded body, so a chunk whose padded end passes end stops the loop.
    for (int64_t at = from; at + 8 <= end; at = PaddedEnd(found.start, found.size)) {
        if (!ReadHeader(at, found))
            return false;
        if (std::memcmp(found.id, id, 4) == 0)
            return true;
    }
    return false;
}

RiffWaveStep RiffWaveFile::Open(const char* path, BufferedFile::Mode mode) {
    if (!file_.Open(path, mode))
        return RiffWaveStep::Open;
    const int64_t fileSize = file_.Size();
    if (fileSize < 0)
        return RiffWaveStep::Open;

    // The first top-level "RIFF" chunk of form "WAVE".
    Chunk riff{};
    int64_t riffEnd = 0;
    // Top-level RIFF chunks of another form are skipped. The loop ends by breaking on WAVE, or by
    // returning NotWave when no further RIFF chunk fits.
    for (int64_t at = 0;; at = PaddedEnd(riff.start, riff.size)) {
        if (!FindChunk("RIFF", at, fileSize, riff) || riff.start + 4 > fileSize)
            return RiffWaveStep::NotWave;
        char form[4];
        if (!file_.Seek(riff.start) || file_.Read(form, 4) != 4)
            return RiffWaveStep::NotWave;
        if (std::memcmp(form, "WAVE", 4) == 0) {
            // A RIFF size larger than the file is clipped to the file size. The search for "fmt "
            // starts after the 4-byte form.
            riffEnd = std::min(riff.start + int64_t(riff.size), fileSize);
            break;
        }
    }

    Chunk fmt{};
    if (!FindChunk("fmt ", riff.start + 4, riffEnd, fmt))
        return RiffWaveStep::NoFormat;
    if (fmt.size > kMaxFormatBlockBytes)
        return RiffWaveStep::FormatMemory;
    // Allocating at least a whole tWAVEFORMATEX, value-initialised, means fields past a shorter
    // chunk read as zero.
    const size_t blockBytes = std::max<size_t>(fmt.size, sizeof(tWAVEFORMATEX));
    format_.reset(new (std::nothrow) uint8_t[blockBytes]());
    if (!format_)
        return RiffWaveStep::FormatMemory;
    if (fmt.start + int64_t(fmt.size) > riffEnd || !file_.Seek(fmt.start) ||
        file_.Read(format_.get(), fmt.size) != fmt.size)
        return RiffWaveStep::FormatRead;
    formatLength_ = fmt.size;
    // A missing pad byte at the very end of the file is tolerated.
    const int64_t afterFormat = std::min(PaddedEnd(fmt.start, fmt.size), riffEnd);
    if (!file_.Seek(afterFormat))
        return RiffWaveStep::Ascend;

    Chunk data{};
    if (!FindChunk("data", afterFormat, riffEnd, data))
        return RiffWaveStep::NoData;
    dataStart_ = data.start;
    const int64_t present = fileSize - data.start;
    // Example: data.size 1000 with only 600 bytes after data.start sets truncated_ and gives
    // dataLength_ 600.
    truncated_ = int64_t(data.size) > present;
    dataLength_ = truncated_ ? static_cast<uint32_t>(present) : data.size;
    if (dataLength_ == 0)
        return RiffWaveStep::EmptyData;
    if (!file_.Seek(dataStart_))
        return RiffWaveStep::Seek;
    return RiffWaveStep::Ok;
}

} // namespace vx
