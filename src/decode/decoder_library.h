#pragma once
// The decoding library: the decoder entry points of xa_mp3. A conversion run loads a
// private copy of its own; tag reading and the CD writer's MP3 source use the program's
// copy, loaded once for the process.

#include <QString>
#include <memory>
#include <string>

#include "decode/decoder_abi.h"
#include "platform/runtime_library.h"

namespace vx {

// Decoder kinds of a conversion task: which entry decodes the file.
inline constexpr int kMp3DecoderKind = 0;
inline constexpr int kWaveDecoderKind = 1;

// The decoder kind for a file type code (audio_file_types.h): WAV 0 → 1, MPEG 1 → 0, the
// others keep their number.
int DecoderKindForType(int typeCode);

// The message numbers a decoding posts.
struct DecoderMessages {
    uint32_t error;
    uint32_t end;
    uint32_t data;
};
inline constexpr DecoderMessages kConverterDecoderMessages{0x8003, 0x8004, 0x8002};
inline constexpr DecoderMessages kWriterDecoderMessages{0x8000, 0x8001, 0x8002};

inline constexpr const char* kDecoderLibraryName = "xa_mp3.so";
inline constexpr const char* kDecoderInitFailedText = "Decoder initialization failed!";

class DecoderLibrary {
public:
    // A private copy of the program folder's decoding library in copyFolder, loaded with
    // every decoder entry; InitDecode has been called. Null on failure, with the reason.
    static std::unique_ptr<DecoderLibrary> LoadDecoderLibrary(const std::string& programFolder,
                                                              const std::string& copyFolder,
                                                              std::string* error);
    // The program folder's own library, loaded on first use and kept; null when it is missing.
    static const DecoderLibrary* Program();

    ~DecoderLibrary(); // unloads; a private copy is deleted
    DecoderLibrary(const DecoderLibrary&) = delete;
    DecoderLibrary& operator=(const DecoderLibrary&) = delete;

    // Starts the entry of the kind (0 MPEG, 1 WAV, others the general decoder). False when
    // the decoding did not start; then no message will come.
    bool StartDecoder(int kind, const QString& fileName, uint32_t threadId, intptr_t userValue,
                      const DecoderMessages& messages) const;
    // The counting decoder of MPEG files (MP3Decode2).
    bool StartCountingDecoder(const QString& fileName, uint32_t threadId, intptr_t userValue,
                              const DecoderMessages& messages) const;

    bool HasReadID3() const { return readId3_ && freeId3_; }
    // Null when the library has no tag reader or the file cannot be read.
    XaTagRecord* ReadID3(const QString& fileName) const;
    void FreeID3(XaTagRecord* record) const;

    void WinampMPEGEOF() const;
    const std::string& Path() const { return library_->Path(); }

private:
    DecoderLibrary() = default;
    bool resolve(std::string* error);

    std::unique_ptr<RuntimeLibrary> library_;
    std::string copyPath_; // empty for the program's own library
    XaDecodeFn mp3Decode_ = nullptr;
    XaDecodeFn mp3Decode2_ = nullptr;
    XaDecodeFn waveDecode_ = nullptr;
    XaDecodeFn decode_ = nullptr;
    XaInitDecodeFn initDecode_ = nullptr;
    XaWinampMPEGEOFFn winampEof_ = nullptr;
    XaReadID3Fn readId3_ = nullptr;
    XaFreeID3Fn freeId3_ = nullptr;
};

} // namespace vx
