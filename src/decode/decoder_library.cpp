/*
 * Loads the decoding library's entry points, either as a private copy for one conversion run or as
 * the program's shared instance. Loading resolves five required entries and three optional ones
 * (MP3Decode2, ReadID3, FreeID3), then calls InitDecode before the object is handed out. The start
 * methods choose an entry point and pass the file name in the filesystem encoding. A private
 * copy's file is deleted when its object is destroyed.
 */
#include "decode/decoder_library.h"

#include <QFile>
#include <mutex>
#include <unistd.h>

#include "encode/private_copy.h"
#include "platform/folders.h"

namespace vx {
namespace {

// An empty folder stays empty, so the library name is then used on its own.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::unique_ptr<DecoderLibrary> DecoderLibrary::LoadDecoderLibrary(const std::string& programFolder,
                                                                   const std::string& copyFolder,
                                                                   std::string* error) {
    const std::string source = withSlash(programFolder) + kDecoderLibraryName;
    std::unique_ptr<DecoderLibrary> lib(new DecoderLibrary);
    lib->copyPath_ = MakePrivateLibraryCopy(source, copyFolder);
    // An empty path from the copy step means no copy was made.
    if (lib->copyPath_.empty()) {
        if (error)
            *error = "cannot copy " + source + " to " + copyFolder;
        return nullptr;
    }
    lib->library_ = RuntimeLibrary::Open(lib->copyPath_, error);
    // Returning here destroys lib, whose destructor unloads the library and unlinks the copy
    // already made, so a failed load leaves no file behind.
    if (!lib->library_ || !lib->resolve(error))
        return nullptr;
    lib->initDecode_(nullptr);
    return lib;
}

const DecoderLibrary* DecoderLibrary::Program() {
    static std::once_flag once;
    static DecoderLibrary* program = nullptr; // kept: decoders may run until the process ends
    // Runs only once per process: if the library is missing or incomplete, program stays null and
    // later calls do not retry.
    std::call_once(once, [] {
        std::unique_ptr<DecoderLibrary> lib(new DecoderLibrary);
        lib->library_ =
            RuntimeLibrary::Open(withSlash(LibraryFolder()) + kDecoderLibraryName, nullptr);
        if (lib->library_ && lib->resolve(nullptr)) {
            lib->library_->KeepForProcessLife();
            lib->initDecode_(nullptr);
            program = lib.release();
        }
    });
    return program;
}

DecoderLibrary::~DecoderLibrary() {
    // Unloads before unlinking, so the copy's file is not deleted while it is still mapped.
    library_.reset();
    if (!copyPath_.empty())
        unlink(copyPath_.c_str());
}

bool DecoderLibrary::resolve(std::string* error) {
    RuntimeLibrary& m = *library_;
    m.Require(mp3Decode_, "MP3Decode");
    m.Require(waveDecode_, "WaveDecode");
    m.Require(decode_, "Decode");
    m.Require(initDecode_, "InitDecode");
    m.Require(winampEof_, "WinampMPEGEOF");
    // Only the five Require'd entries decide success; the three looked up below may be null.
    if (!m.Complete()) {
        if (error)
            *error = m.MissingText();
        return false;
    }
    mp3Decode2_ = reinterpret_cast<XaDecodeFn>(m.Find("MP3Decode2"));
    readId3_ = reinterpret_cast<XaReadID3Fn>(m.Find("ReadID3"));
    freeId3_ = reinterpret_cast<XaFreeID3Fn>(m.Find("FreeID3"));
    return true;
}

bool DecoderLibrary::StartDecoder(int kind, const QString& fileName, uint32_t threadId,
                                  intptr_t userValue, const DecoderMessages& messages) const {
    // Kind 0 selects MP3Decode, kind 1 WaveDecode, and any other number Decode. For example, type
    // .ogg keeps its code 4 through DecoderKindForType and lands on Decode.
    const XaDecodeFn entry = kind == kMp3DecoderKind    ? mp3Decode_
                             : kind == kWaveDecoderKind ? waveDecode_
                                                        : decode_;
    const QByteArray name = QFile::encodeName(fileName);
    return entry(name.constData(), threadId, userValue, messages.error, messages.end,
                 messages.data) != 0;
}

bool DecoderLibrary::StartCountingDecoder(const QString& fileName, uint32_t threadId,
                                          intptr_t userValue,
                                          const DecoderMessages& messages) const {
    // Falls back to the plain MPEG entry when the library lacks MP3Decode2.
    const XaDecodeFn entry = mp3Decode2_ ? mp3Decode2_ : mp3Decode_;
    const QByteArray name = QFile::encodeName(fileName);
    return entry(name.constData(), threadId, userValue, messages.error, messages.end,
                 messages.data) != 0;
}

XaTagRecord* DecoderLibrary::ReadID3(const QString& fileName) const {
    // HasReadID3 requires both the reader and the freer, so a record is never handed out that
    // could not be freed.
    if (!HasReadID3())
        return nullptr;
    return readId3_(QFile::encodeName(fileName).constData());
}

void DecoderLibrary::FreeID3(XaTagRecord* record) const {
    if (record && freeId3_)
        freeId3_(record);
}

void DecoderLibrary::WinampMPEGEOF() const {
    winampEof_();
}

// Swaps the two classic codes, so WAV 0 becomes kWaveDecoderKind 1 and MPEG 1 becomes
// kMp3DecoderKind 0. Other codes pass through unchanged to the general decoder.
int DecoderKindForType(int typeCode) {
    if (typeCode == 0)
        return kWaveDecoderKind;
    if (typeCode == 1)
        return kMp3DecoderKind;
    return typeCode;
}

} // namespace vx
