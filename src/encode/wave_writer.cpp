/*
 * Writes a WAV file in three steps: the header with a placeholder size, then the data, then Close
 * patches the sizes. WriteHeader lays out "RIFF", "WAVE", "fmt " and the "data" tag in one block,
 * leaving the RIFF and data sizes zero. WriteData appends samples and counts them. Close adds the
 * pad byte and seeks back to patch both size fields. In raw mode only the data is written. Every
 * failure goes through Fail, which closes the file before throwing.
 */
#include "encode/wave_writer.h"

#include <QString>
#include <cstdio>
#include <cstring>
#include <vector>

#include "naming/path_helpers.h"

namespace vx {
namespace {

void PutLittleEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Seeking back is why a RIFF file is opened read-write; the sizes are unknown until the last data
// block.
bool WriteLittleEndian32At(BufferedFile& file, int64_t at, uint32_t v) {
    uint8_t bytes[4];
    PutLittleEndian32(bytes, v);
    return file.Seek(at) && file.Write(bytes, 4) == 4;
}

// The RIFF size field cannot describe more than this many bytes after itself.
constexpr uint64_t kMaxRiffSize = 0xFFFFFFFFu;

} // namespace

const char* XWaveWriter::what() const noexcept {
    switch (code) {
    case 1:
        return "The output file cannot be created";
    case 2:
        return "Writing the output file failed (disk full?)";
    default:
        return "WAV writer error";
    }
}

CWaveWriter::CWaveWriter(const char* fileName, bool riff)
    : riff_(riff), fileName_(fileName ? fileName : "") {
    CreateFolderPath(QString::fromUtf8(fileName_.c_str()));
    const auto mode = riff ? BufferedFile::Mode::CreateReadWrite : BufferedFile::Mode::CreateWrite;
    if (fileName_.empty() || !file_.Open(fileName_.c_str(), mode))
        throw XWaveWriter(1);
    open_ = true;
}

CWaveWriter::~CWaveWriter() {
    try {
        Close();
    } catch (const XWaveWriter&) {
        // The file is closed either way; a destructor has no one to tell.
    }
}

void CWaveWriter::Fail() {
    file_.Close();
    open_ = false;
    throw XWaveWriter(2);
}

void CWaveWriter::WriteHeader(const tWAVEFORMATEX* format) {
    if (!riff_)
        return;
    // A second header or a missing format is treated as a write failure, and the file is closed.
    if (!open_ || headerWritten_ || !format)
        Fail();
    // PCM drops the cbSize field: 18+0-2 = 16 bytes. A non-PCM record with cbSize 3 gives 18+3 =
    // 21 bytes, which is odd, so pad = 1.
    const uint32_t formatBytes =
        sizeof(tWAVEFORMATEX) + format->cbSize - (format->wFormatTag == kWaveFormatPcm ? 2 : 0);
    const uint32_t pad = formatBytes & 1;

    // For PCM: 12 (RIFF header) + 8 (fmt header) + 16 + 0 + 8 (data header) = 44 bytes.
    std::vector<uint8_t> header(12 + 8 + formatBytes + pad + 8, 0);
    uint8_t* p = header.data();
    std::memcpy(p, "RIFF", 4);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    PutLittleEndian32(p + 16, formatBytes);
    std::memcpy(p + 20, format, formatBytes);
    std::memcpy(p + 20 + formatBytes + pad, "data", 4);
    // The data size field follows the "data" tag: 20+16+0+4 = 40 for PCM.
    dataSizeAt_ = 20 + formatBytes + pad + 4;

    if (file_.Write(header.data(), header.size()) != header.size())
        Fail();
    headerBytes_ = header.size();
    headerWritten_ = true;
}

void CWaveWriter::WriteData(const void* data, unsigned bytes) {
    if (bytes == 0)
        return;
    if (!open_ || (riff_ && !headerWritten_))
        Fail();
    if (riff_) {
        // Refuse data the chunk sizes could not describe rather than write a wrong header.
        const uint64_t total = dataBytes_ + bytes;
        // headerBytes_ - 8 is the RIFF size without samples (36 for PCM). The pad byte that Close
        // will add is counted too, so the 32-bit field can never overflow.
        if (headerBytes_ - 8 + total + (total & 1) > kMaxRiffSize)
            Fail();
    }
    if (file_.Write(data, bytes) != bytes)
        Fail();
    dataBytes_ += bytes;
}

void CWaveWriter::Close() {
    if (!open_)
        return;
    if (riff_ && headerWritten_) {
        // RIFF chunks are word aligned: odd data gets one zero byte. This byte is not counted in
        // the data size.
        if (dataBytes_ & 1) {
            const uint8_t pad = 0;
            if (file_.Write(&pad, 1) != 1)
                Fail();
        }
        // Example for PCM with 1001 data bytes: 44-8+1001+1 = 1038.
        const uint64_t riffSize = headerBytes_ - 8 + dataBytes_ + (dataBytes_ & 1);
        if (!WriteLittleEndian32At(file_, dataSizeAt_, static_cast<uint32_t>(dataBytes_)) ||
            !WriteLittleEndian32At(file_, riffSizeAt_, static_cast<uint32_t>(riffSize)))
            Fail();
    }
    // Cleared first, so a Close after a failed flush does nothing rather than retry.
    open_ = false;
    // Buffered bytes reach the disk here: a full disk shows up now.
    if (!file_.Close())
        throw XWaveWriter(2);
}

void CWaveWriter::Delete() {
    try {
        Close();
    } catch (const XWaveWriter&) {
        // Being deleted anyway.
    }
    // The file is closed before removal, whether or not Close threw.
    std::remove(fileName_.c_str());
}

} // namespace vx
