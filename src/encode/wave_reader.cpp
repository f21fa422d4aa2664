/*
 * Opens a RIFF WAV file through RiffWaveFile, turns a failed parsing step into an XWaveReader
 * code, and then hands out the sample data in reads that must stay inside the "data" chunk. left_
 * counts the bytes still unread.
 */
#include "encode/wave_reader.h"

#include <cstdio>

namespace vx {

const char* XWaveReader::what() const noexcept {
    switch (code) {
    case 1:
        return "The WAV file cannot be opened";
    case 2:
        return "Reading the WAV file failed";
    case 3:
        return "The file is not a RIFF WAVE file";
    case 4:
        return "The WAV file has no format or no data chunk";
    case 5:
        return "No memory for the WAV format block";
    case 6:
        return "The WAV file contains no audio data";
    default:
        return "WAV reader error";
    }
}

// Two steps share code 4, and three low-level failures share code 2, so callers see only the six
// documented codes.
int WaveReaderCode(RiffWaveStep step) {
    switch (step) {
    case RiffWaveStep::Ok:
        return 0;
    case RiffWaveStep::Open:
        return 1;
    case RiffWaveStep::NotWave:
        return 3;
    case RiffWaveStep::NoFormat:
    case RiffWaveStep::NoData:
        return 4;
    case RiffWaveStep::FormatMemory:
        return 5;
    case RiffWaveStep::EmptyData:
        return 6;
    case RiffWaveStep::FormatRead:
    case RiffWaveStep::Ascend:
    case RiffWaveStep::Seek:
        return 2;
    }
    // Reached only by a value outside the enumerators; it is treated as a read failure.
    return 2;
}

CWaveReader::CWaveReader(const char* fileName) : fileName_(fileName ? fileName : "") {
    // A null name becomes an empty string here, so the open fails and throws code 1 instead of
    // dereferencing null.
    const int code = WaveReaderCode(wave_.Open(fileName_.c_str(), BufferedFile::Mode::Read));
    if (code != 0)
        throw XWaveReader(code);
    length_ = left_ = wave_.DataLength();
    open_ = true;
}

CWaveReader::~CWaveReader() {
    wave_.File().Close();
}

int CWaveReader::GetWaveFormat(tWAVEFORMATEX*& format) {
    format = wave_.Format();
    return static_cast<int>(wave_.FormatLength());
}

int CWaveReader::Read(void* buffer, unsigned bytes) {
    // Checked before reading, so a request larger than the rest throws without consuming anything
    // or changing left_.
    if (!open_ || bytes > left_)
        throw XWaveReader(2);
    if (wave_.File().Read(buffer, bytes) != bytes)
        throw XWaveReader(2);
    // left_ falls only after a complete read; a short read throws with the count unchanged.
    left_ -= bytes;
    return static_cast<int>(bytes);
}

// open_ is cleared, so any later Read throws code 2 instead of touching the closed file.
void CWaveReader::Delete() {
    wave_.File().Close();
    open_ = false;
    std::remove(fileName_.c_str());
}

} // namespace vx
