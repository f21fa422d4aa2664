#pragma once
// The CD writer's MP3 source: decodes the file on the fly through the program's decoding
// library, on the thread that reads it.

#include <cstdint>
#include <string>

#include "decode/decoder_abi.h"
#include "encode/cdw_wave_reader.h"

namespace vx {

class CMP3Reader : public CDWCWaveReader {
public:
    // Opens nothing; cannot fail. decoderKind: which of the library's decoders reads the file
    // (an MPEG file's by default; any other input the library decodes works the same way).
    explicit CMP3Reader(const char* fileName, int decoderKind = 0);
    ~CMP3Reader() override;

    // Always 16-bit stereo 44.1 kHz PCM (18 bytes).
    int GetWaveFormat(tWAVEFORMATEX*& format) override;
    // Decodes the whole file once (on a thread of its own) and keeps the count; 0 when the
    // file cannot be decoded.
    unsigned GetLength() override;
    // Delivers exactly bytes bytes (silence after the end of the stream) or throws 2;
    // kStopRead stops the decoding.
    void Read(void* buffer, unsigned bytes) override;
    // The MP3 file is never deleted.
    void Delete() override {}
    // The next Read starts from the beginning; a decoding under way is stopped first.
    void Rewind() override;

private:
    void start();
    // Waits for the next protocol message; false at the end of the stream.
    bool nextBlock();
    void stopDecoding();

    std::string fileName_;
    int kind_ = 0;
    uint32_t length_ = 0xFFFFFFFFu; // all bits set: not counted yet
    bool started_ = false;
    XaDecoderBlock* block_ = nullptr;
    uint32_t offset_ = 0;
    bool decoding_ = false;
    tWAVEFORMATEX format_;
};

} // namespace vx
