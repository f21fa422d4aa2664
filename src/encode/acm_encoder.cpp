// Open, compress and close of the system-codec encoder: libavcodec (in the FFmpeg module)
// behind a CWaveWriter that writes a temporary file, renamed over the output name only when
// the encode ends well.

#include <QFile>
#include <cstring>
#include <memory>
#include <new>

#include "encode/ffmpeg_audio_encoder.h"
#include "encode/system_codecs.h"
#include "encode/wave_writer.h"
#include "naming/path_helpers.h"
#include "platform/safe_file.h"

namespace vx {
namespace {

// The handle Open returns.
struct AcmEncoder {
    SafeFile output; // declared first: the writer closes before the file is discarded
    std::unique_ptr<CWaveWriter> writer;
    QString outputName;
    FfmpegAudioEncoder encoder;
    bool opened = false;
    bool writeFailed = false; // the writer closes itself on failure and would not say so again
    std::unique_ptr<uint8_t[]> source;
    uint32_t waiting = 0; // bytes in the source buffer

    int writePacket(const uint8_t* data, size_t size) {
        try {
            writer->WriteData(data, static_cast<unsigned>(size));
            return ACD_OK;
        } catch (const XWaveWriter&) {
            writeFailed = true;
            return ACD_WRITE_ERROR;
        }
    }

    int convert(uint32_t bytes) {
        const int rc = encoder.Write(
            reinterpret_cast<const int16_t*>(source.get()), bytes / 4,
            [this](const uint8_t* data, size_t size) { return writePacket(data, size); });
        // A partial frame stays for the next block.
        const uint32_t used = bytes / 4 * 4;
        std::memmove(source.get(), source.get() + used, bytes - used);
        waiting = bytes - used;
        return rc;
    }
};

} // namespace

int SystemCodecs::Open(const QString& basePath, EncoderHandle* handle) {
    if (!handle)
        return ACD_INVALID_PARAMETERS;
    QByteArray format;
    AcmContainer container{};
    {
        std::lock_guard lock(mutex_);
        format = format_;
        container = containers_.front();
    }
    auto* acm = new (std::nothrow) AcmEncoder;
    *handle = acm;
    if (!acm)
        return ACD_OUT_OF_MEMORY;
    CreateFolderPath(basePath);
    acm->outputName = basePath + QString::fromLatin1(container.extension);
    if (!acm->output.Create(QFile::encodeName(acm->outputName).toStdString()))
        return ACD_FILE_CREATION_ERROR;
    try {
        acm->writer = std::make_unique<CWaveWriter>(acm->output.TempPath().c_str(), container.riff);
    } catch (const XWaveWriter& e) {
        return e.code == 1 ? ACD_FILE_CREATION_ERROR : ACD_ENCODER_ERROR;
    } catch (...) {
        return ACD_ENCODER_ERROR;
    }
    try {
        acm->writer->WriteHeader(reinterpret_cast<const tWAVEFORMATEX*>(format.constData()));
    } catch (const XWaveWriter& e) {
        return e.code == 2 ? ACD_WRITE_ERROR : ACD_ENCODER_ERROR;
    }
    const auto setup = SetupForFormat(format);
    if (!setup)
        return ACD_ENCODER_ERROR;
    if (const int rc =
            acm->encoder.Open(setup->codecId, setup->sampleRate, setup->channels, setup->bitRate);
        rc != ACD_OK)
        return rc;
    acm->source.reset(new (std::nothrow) uint8_t[kAcmSourceBlockSize]);
    if (!acm->source)
        return ACD_OUT_OF_MEMORY;
    acm->opened = true;
    acm->waiting = 0;
    return ACD_OK;
}

int SystemCodecs::Compress(const void* data, uint32_t bytes, EncoderHandle handle) {
    auto* acm = static_cast<AcmEncoder*>(handle);
    if (!acm || !acm->opened || (!data && bytes))
        return ACD_INVALID_PARAMETERS;
    const auto* in = static_cast<const uint8_t*>(data);
    while (bytes) {
        const uint32_t n = std::min(bytes, kAcmSourceBlockSize - acm->waiting);
        std::memcpy(acm->source.get() + acm->waiting, in, n);
        acm->waiting += n;
        in += n;
        bytes -= n;
        if (acm->waiting == kAcmSourceBlockSize)
            if (const int rc = acm->convert(kAcmSourceBlockSize); rc != ACD_OK)
                return rc;
    }
    return ACD_OK;
}

int SystemCodecs::Close(bool finish, QString* outputName, EncoderHandle handle) {
    std::unique_ptr<AcmEncoder> acm(static_cast<AcmEncoder*>(handle));
    if (!acm)
        return ACD_INVALID_PARAMETERS;
    int rc = ACD_OK;
    if (finish && acm->opened) {
        rc = acm->convert(acm->waiting);
        if (rc == ACD_OK)
            rc = acm->encoder.Flush(
                [&](const uint8_t* data, size_t size) { return acm->writePacket(data, size); });
        if (rc == ACD_OK) {
            try {
                acm->writer->Close();
            } catch (const XWaveWriter&) {
                rc = ACD_WRITE_ERROR;
            }
        }
        if (rc == ACD_OK && acm->writeFailed)
            rc = ACD_WRITE_ERROR;
        if (rc == ACD_OK && !acm->output.Commit())
            rc = ACD_WRITE_ERROR;
        if (rc == ACD_OK && outputName)
            *outputName = acm->outputName;
    }
    // Abandoned, failed to open or failed to finish: the temporary file goes with acm and an
    // older file under the output name stays as it was.
    return finish && !acm->opened ? ACD_ENCODER_ERROR : rc;
}

} // namespace vx
