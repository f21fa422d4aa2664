// Whole-file encoding: the temporary WAV of a track through an encoder, in 32 KiB blocks.

#include <QFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "encode/encoder_host.h"
#include "encode/system_codecs.h"
#include "encode/wave_reader.h"
#include "naming/path_helpers.h"

namespace vx {
namespace {

// Maps the reader's error code to a result: 1 becomes ACD_SOURCE_OPEN_ERROR, 2
// ACD_SOURCE_READ_ERROR, 5 ACD_OUT_OF_MEMORY, and every other code ACD_ENCODER_ERROR.
int openFailureCode(int readerCode) {
    switch (readerCode) {
    case 1:
        return ACD_SOURCE_OPEN_ERROR;
    case 2:
        return ACD_SOURCE_READ_ERROR;
    case 5:
        return ACD_OUT_OF_MEMORY;
    default:
        return ACD_ENCODER_ERROR;
    }
}

// Builds the request shared by the three positional whole-file entry points, which differ only in
// their tags. sourcePath stays empty, so the base path itself is read, no zero bytes are inserted,
// and with mayFinish unset the output is finished as soon as the audio is in.
EncodeRequest wholeFileRequest(uint32_t index, const QString& basePath, int format, int subformat,
                               int fileFormat, const EncodeProgress& progress,
                               intptr_t progressValue, bool deleteSourceOnFailure,
                               bool stripSilence, const std::atomic<bool>* cancel,
                               EncoderTags tags) {
    EncodeRequest request =
        MakeEncodeRequest(index, basePath, format, subformat, fileFormat, std::move(tags));
    request.stripSilence = stripSilence;
    request.progress = progress;
    request.progressValue = progressValue;
    request.deleteSourceOnFailure = deleteSourceOnFailure;
    request.cancel = cancel;
    return request;
}

} // namespace

// The system-codec index goes to the codecs' own whole-file encode, or fails with
// ACD_INVALID_PARAMETERS when none are set. Every other index runs the common block loop with
// OpenEncoder, which also gives the new handle a fresh silence filter.
int EncoderHost::EncodeWaveFile(const EncodeRequest& request, QString* outputName) {
    if (request.encoderIndex == kAcmEncoderIndex)
        return acm_ ? acm_->EncodeWholeFile(*this, request, outputName) : ACD_INVALID_PARAMETERS;
    return EncodeWaveFileWith(
        request, [&](EncoderHandle* h) { return OpenEncoder(request, h); }, outputName);
}

int EncoderHost::EncodeWaveFile(uint32_t index, const QString& basePath, int format, int subformat,
                                int fileFormat, const EncodeProgress& progress,
                                intptr_t progressValue, bool deleteSourceOnFailure,
                                QString* outputName, bool stripSilence,
                                const std::atomic<bool>* cancel) {
    // Empty braces pick the variant's first alternative, NoTagHandOver, so the plug-in is opened
    // through plain InitCompress.
    return EncodeWaveFile(wholeFileRequest(index, basePath, format, subformat, fileFormat, progress,
                                           progressValue, deleteSourceOnFailure, stripSilence,
                                           cancel, {}),
                          outputName);
}

int EncoderHost::EncodeWaveFileWithTag(uint32_t index, const QString& basePath, int format,
                                       int subformat, int fileFormat,
                                       const EncodeProgress& progress, intptr_t progressValue,
                                       bool deleteSourceOnFailure, QString* outputName,
                                       const QByteArray& tag, bool stripSilence,
                                       const std::atomic<bool>* cancel) {
    // The tag is copied into an Id3v2Block. A plug-in without InitCompress2 then fails the open
    // with ACD_INVALID_PARAMETERS.
    return EncodeWaveFile(wholeFileRequest(index, basePath, format, subformat, fileFormat, progress,
                                           progressValue, deleteSourceOnFailure, stripSilence,
                                           cancel, Id3v2Block{tag}),
                          outputName);
}

int EncoderHost::EncodeWaveFileWithFields(uint32_t index, const QString& basePath, int format,
                                          int subformat, int fileFormat,
                                          const EncodeProgress& progress, intptr_t progressValue,
                                          bool deleteSourceOnFailure, QString* outputName,
                                          const CSongInfo& song, bool stripSilence,
                                          const std::atomic<bool>* cancel) {
    return EncodeWaveFile(wholeFileRequest(index, basePath, format, subformat, fileFormat, progress,
                                           progressValue, deleteSourceOnFailure, stripSilence,
                                           cancel, SongFields{song}),
                          outputName);
}

int EncoderHost::EncodeWaveFileWith(const EncodeRequest& request, const EncoderOpen& open,
                                    QString* outputName) {
    const uint32_t index = request.encoderIndex;
    const QString& basePath = request.basePath;
    const QString& sourcePath = EncodeSource(request);
    const bool deleteSourceOnFailure = request.deleteSourceOnFailure;
    const std::atomic<bool>* cancel = request.cancel;
    // The reader takes a char path, so the name is converted with the file-name encoding QFile
    // uses.
    const QByteArray source = QFile::encodeName(sourcePath);
    auto deleteSourceIfAsked = [&] {
        if (deleteSourceOnFailure)
            QFile::remove(sourcePath);
    };
    // Runs before the source is opened, so it happens even when that open then fails.
    CreateFolderPath(basePath);

    std::unique_ptr<CWaveReader> reader;
    // Constructing the reader opens the source and may throw. No encoder is open yet, so a failure
    // only deletes the source, and only when asked.
    try {
        reader = std::make_unique<CWaveReader>(source.constData());
    } catch (const XWaveReader& e) {
        deleteSourceIfAsked();
        return openFailureCode(e.code);
    } catch (const std::bad_alloc&) {
        deleteSourceIfAsked();
        return ACD_OUT_OF_MEMORY;
    }

    EncoderHandle handle = nullptr;
    // A failed or stopped encode: no output, and the source only when asked.
    const auto abandon = [&](int rc) {
        // The reader is released before the source may be deleted. The encoder is then closed with
        // finish false, so no output is kept.
        reader.reset();
        deleteSourceIfAsked();
        CloseEncoder(index, false, nullptr, handle);
        return rc;
    };
    if (const int rc = open(&handle); rc != ACD_OK)
        return abandon(rc);

    // nothrow new turns a failed allocation into ACD_OUT_OF_MEMORY through abandon instead of an
    // exception.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kWaveFileBlockSize]);
    if (!buffer)
        return abandon(ACD_OUT_OF_MEMORY);

    // Inserted silence bypasses the filter, so stripping silence cannot remove it.
    const auto sendZeros = [&](uint32_t bytes) {
        // The block is zeroed once and reused. For example, 40000 leading bytes go as 32768 and
        // then 7232, always with stripping off.
        std::memset(buffer.get(), 0, kWaveFileBlockSize);
        for (uint32_t left = bytes; left > 0;) {
            const uint32_t n = std::min<uint32_t>(left, kWaveFileBlockSize);
            if (const int rc = CompressBlock(index, buffer.get(), n, handle, false))
                return rc;
            left -= n;
        }
        return int(ACD_OK);
    };
    if (const int rc = sendZeros(request.leadingZeroBytes))
        return abandon(rc);

    // A length of 0 skips the loop, so the progress division below never divides by zero.
    const uint32_t length = reader->GetLength();
    uint32_t done = 0;
    try {
        while (done < length) {
            const uint32_t left = length - done;
            // Takes the whole remainder when it is under a block, else a full block: a length of
            // 70000 is read as 32768, 32768 and 4464 bytes.
            const uint32_t n = left <= kWaveFileBlockSize - 1 ? left : kWaveFileBlockSize;
            // Read may throw XWaveReader. The catch below abandons the output and turns code 2
            // into ACD_SOURCE_READ_ERROR and any other code into ACD_ENCODER_ERROR.
            reader->Read(buffer.get(), n);
            if (const int rc = CompressBlock(index, buffer.get(), n, handle, request.stripSilence))
                return abandon(rc);
            done += n;
            // Checked after each block is compressed, so a cancel stops within one block. After
            // the first block of 70000 bytes, progress gets 32768 / 70000 × 100, about 46.8. A
            // false return counts as a cancel.
            if ((cancel && cancel->load()) ||
                (request.progress && !request.progress(static_cast<float>(done) / length * 100.0f,
                                                       request.progressValue)))
                return abandon(ACD_CANCELLED);
        }
    } catch (const XWaveReader& e) {
        return abandon(e.code == 2 ? ACD_SOURCE_READ_ERROR : ACD_ENCODER_ERROR);
    }

    // The source is closed before the trailing zeros are sent and before it may be removed.
    reader.reset();
    if (const int rc = sendZeros(request.trailingZeroBytes))
        return abandon(rc);
    // A cancel is checked once more here, and mayFinish may hold the thread. Either one abandons
    // the output, and the source then goes only when deleteSourceOnFailure is set.
    if ((cancel && cancel->load()) || (request.mayFinish && !request.mayFinish()))
        return abandon(ACD_CANCELLED);
    // The source goes only once the output is safely complete: a failed close must not
    // lose the track.
    const int rc = CloseEncoder(index, true, outputName, handle);
    // On success the source is removed even when deleteSourceOnFailure is off.
    if (rc == ACD_OK || deleteSourceOnFailure)
        QFile::remove(sourcePath);
    return rc;
}

} // namespace vx
