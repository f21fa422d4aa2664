#pragma once
// The CD writer's audio sources: a WAV file here, an MP3 file in a subclass. Both deliver
// 16-bit stereo 44.1 kHz PCM to the recording job.

#include <QString>
#include <exception>
#include <string>

#include "encode/riff_wave_file.h"
#include "encode/wave_format.h"

namespace vx {

// Thrown by the CD writer's sources, with the codes of XWaveReader.
class CDWXWaveReader : public std::exception {
public:
    explicit CDWXWaveReader(int code) : code(code) {}
    const char* what() const noexcept override;
    int code;
};

class CDWCWaveReader {
public:
    // Read with this count stops the source instead of reading.
    static constexpr unsigned kStopRead = 0xFFFFFFFFu;

    // Opens and parses the WAV file (UTF-8 name) like CWaveReader, or throws.
    explicit CDWCWaveReader(const char* fileName);
    virtual ~CDWCWaveReader();
    CDWCWaveReader(const CDWCWaveReader&) = delete;
    CDWCWaveReader& operator=(const CDWCWaveReader&) = delete;

    // Points format at the source's format block (owned by the source); returns its length.
    virtual int GetWaveFormat(tWAVEFORMATEX*& format);
    // PCM bytes the source delivers.
    virtual unsigned GetLength();
    // Fills buffer with exactly bytes bytes or throws 2; kStopRead does nothing.
    virtual void Read(void* buffer, unsigned bytes);
    // Closes the file and deletes it from disk.
    virtual void Delete();
    // Back to the first data byte.
    virtual void Rewind();

    bool IsTruncated() const { return wave_.Truncated(); }

    // For CD-Text; filled by the writer page from the file's tag, never by the source.
    QString artist;
    QString title;
    QString album;

protected:
    // For sources that open nothing until they are read.
    CDWCWaveReader() = default;

private:
    RiffWaveFile wave_;
    unsigned left_ = 0;
    std::string fileName_;
    bool open_ = false;
};

} // namespace vx
