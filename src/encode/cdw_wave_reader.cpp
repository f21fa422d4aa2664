/*
 * Keeps the count of data bytes still unread beside the parsed WAV file. The constructor and
 * Rewind set it to the data length and each Read subtracts from it. A Read asking for more than
 * remains throws code 2 instead of running into bytes after the data chunk.
 */
#include "encode/cdw_wave_reader.h"

#include <cstdio>

#include "encode/wave_reader.h"

namespace vx {

const char* CDWXWaveReader::what() const noexcept {
    return XWaveReader(code).what();
}

CDWCWaveReader::CDWCWaveReader(const char* fileName) : fileName_(fileName ? fileName : "") {
    const int code = WaveReaderCode(wave_.Open(fileName_.c_str(), BufferedFile::Mode::Read));
    if (code != 0)
        throw CDWXWaveReader(code);
    left_ = wave_.DataLength();
    open_ = true;
}

CDWCWaveReader::~CDWCWaveReader() {
    wave_.File().Close();
}

int CDWCWaveReader::GetWaveFormat(tWAVEFORMATEX*& format) {
    format = wave_.Format();
    return static_cast<int>(wave_.FormatLength());
}

unsigned CDWCWaveReader::GetLength() {
    return wave_.DataLength();
}

void CDWCWaveReader::Read(void* buffer, unsigned bytes) {
    if (bytes == kStopRead)
        return;
    // A short read also throws, and left_ is then left unchanged.
    if (!open_ || bytes > left_ || wave_.File().Read(buffer, bytes) != bytes)
        throw CDWXWaveReader(2);
    left_ -= bytes;
}

void CDWCWaveReader::Delete() {
    wave_.File().Close();
    // With open_ false, every later Read and Rewind throws 2.
    open_ = false;
    if (!fileName_.empty())
        std::remove(fileName_.c_str());
}

void CDWCWaveReader::Rewind() {
    if (!open_ || !wave_.File().Seek(wave_.DataStart()))
        throw CDWXWaveReader(2);
    left_ = wave_.DataLength();
}

} // namespace vx
