/*
 * Wraps the encoder of one conversion worker. The system codecs (kAcmEncoderIndex) go straight
 * through the host with the handle. Any other index loads a private ACDI copy in Create and
 * releases it in the destructor. Open chooses how the song's tags reach the plug-in, and fills the
 * handle that Compress and Close then pass to the same instance or host.
 */
#include "convert/conversion_encoder.h"

#include <QFile>
#include <cstring>
#include <vector>

#include "encode/song_fields_call.h"
#include "metadata/id3_tags.h"

namespace vx {

std::unique_ptr<ConversionEncoder> ConversionEncoder::Create(EncoderHost& host, uint32_t index,
                                                             const std::string& copyFolder) {
    std::unique_ptr<ConversionEncoder> e(new ConversionEncoder(host, index));
    if (index == kAcmEncoderIndex)
        return e;
    // When loading fails, the partly filled instance is still released before null is returned.
    if (!host.CreateEncoderInstance(e->instance_, index, copyFolder)) {
        EncoderHost::ReleaseEncoderInstance(e->instance_);
        return nullptr;
    }
    return e;
}

ConversionEncoder::~ConversionEncoder() {
    if (index_ != kAcmEncoderIndex)
        EncoderHost::ReleaseEncoderInstance(instance_);
}

int ConversionEncoder::Open(TEncoderTask& task, const QString& outputBase, EncoderHandle* handle) {
    // The flag is cleared first, so an open that hands over no ID3v2 block never keeps the value
    // from an earlier file.
    task.tagsWritten = false;
    if (index_ == kAcmEncoderIndex)
        return host_.OpenEncoder(index_, outputBase, 0, task.subformatIndex, task.fileFormatIndex,
                                 handle);
    const QByteArray base = QFile::encodeName(outputBase);
    QByteArray block;
    // This entry point is used only when an ID3v2 block can be built from the song. If building
    // fails, the next entry point is tried.
    if (instance_.InitCompress2 && BuildId3v2Block(task.song, block)) {
        const int rc =
            instance_.InitCompress2(base.constData(), 0, task.subformatIndex, task.fileFormatIndex,
                                    reinterpret_cast<const uint8_t*>(block.constData()),
                                    static_cast<uint32_t>(block.size()), handle);
        // finishFile reads this flag and then adds only an ID3v1 tag, because the ID3v2 block is
        // already in the output.
        if (rc == ACD_OK)
            task.tagsWritten = true;
        return rc;
    }
    if (instance_.InitCompress3)
        return InitCompressWithFields(instance_.InitCompress3, instance_.InitCompress4,
                                      base.constData(), 0, task.subformatIndex,
                                      task.fileFormatIndex, task.song, handle);
    return instance_.InitCompress(base.constData(), 0, task.subformatIndex, task.fileFormatIndex,
                                  handle);
}

int ConversionEncoder::Compress(const void* data, uint32_t bytes, EncoderHandle handle) {
    if (index_ == kAcmEncoderIndex)
        return host_.CompressBlock(index_, data, bytes, handle, false);
    return instance_.Compress(data, bytes, handle);
}

int ConversionEncoder::Close(bool finish, QString* outputName, EncoderHandle handle) {
    if (index_ == kAcmEncoderIndex)
        return host_.CloseEncoder(index_, finish, outputName, handle);
    // The plug-in writes the final name into this zeroed buffer. strnlen stops at the buffer's end
    // when no terminator was written.
    std::vector<char> name(ACD_OUTPUT_NAME_SIZE, '\0');
    const int rc = instance_.DeinitCompress(finish ? 1 : 0, name.data(), handle);
    if (outputName)
        *outputName = QFile::decodeName(
            QByteArray(name.data(), static_cast<qsizetype>(strnlen(name.data(), name.size()))));
    return rc;
}

} // namespace vx
