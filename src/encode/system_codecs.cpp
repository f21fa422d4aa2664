/*
 * Holds the chosen system-codec format record, its names and its containers behind a mutex, loads
 * and stores that choice in the settings, and runs a whole-file encode with it. setFormat keeps
 * containers_ in step with format_. The public methods shown take mutex_ around this shared state.
 * EncodeWholeFile copies the record under the lock, then either moves the temporary CD-format WAV
 * into place or hands the request to the host's encoder.
 */
#include "encode/system_codecs.h"

#include <QFile>
#include <cstdio>
#include <cstring>

#include "app/settings.h"
#include "platform/safe_file.h"

namespace vx {

SystemCodecs::SystemCodecs() {
    // Starting with the CD format gives a non-empty containers_, since ContainersForFormat returns
    // at least one container for any record, so front() is valid.
    setFormat(CdFormatBlock());
}

void SystemCodecs::setFormat(const QByteArray& format) {
    format_ = format;
    containers_ = ContainersForFormat(format_);
}

void SystemCodecs::LoadAcmFormat(const TSettings& settings) {
    std::lock_guard lock(mutex_);
    // Resetting first means a rejected saved record leaves the CD format and no names.
    setFormat(CdFormatBlock());
    chosen_ = false;
    tagName_.clear();
    formatName_.clear();
    const int32_t savedSize = settings.Read(codes::AcmFormatSize);
    const QByteArray saved = settings.Read(codes::AcmFormat);
    // A record that does not hold together keeps the CD format and counts as not chosen.
    if (saved.isEmpty() || savedSize > kMaxFormatBlockSize || !IsValidFormatBlock(saved))
        return;
    setFormat(saved);
    tagName_ = settings.Read(codes::AcmTagName);
    formatName_ = settings.Read(codes::AcmFormatName);
    // chosen_ needs both names; a valid record with a missing name is still used but reports not
    // chosen.
    chosen_ = !tagName_.isEmpty() && !formatName_.isEmpty();
}

bool SystemCodecs::UseAcmFormat(const SystemCodecFormat& chosen) {
    if (!IsValidFormatBlock(chosen.format) || chosen.tagName.isEmpty() ||
        chosen.formatName.isEmpty())
        return false;
    // Validation runs before locking; only the assignment is guarded.
    std::lock_guard lock(mutex_);
    setFormat(chosen.format);
    tagName_ = chosen.tagName;
    formatName_ = chosen.formatName;
    chosen_ = true;
    return true;
}

bool SystemCodecs::ChooseAcmFormat(TSettings& settings, const SystemCodecFormat& chosen) {
    if (!UseAcmFormat(chosen))
        return false;
    // The values written are those current under this second lock, taken after UseAcmFormat
    // released its own.
    std::lock_guard lock(mutex_);
    settings.Write(codes::AcmFormat, format_);
    settings.Write(codes::AcmFormatSize, static_cast<int32_t>(format_.size()));
    settings.Write(codes::AcmTagName, tagName_);
    settings.Write(codes::AcmFormatName, formatName_);
    return true;
}

bool SystemCodecs::GetAcmFormatNames(QString* tagName, QString* formatName) const {
    std::lock_guard lock(mutex_);
    if (tagName)
        *tagName = tagName_;
    if (formatName)
        *formatName = formatName_;
    return chosen_;
}

bool SystemCodecs::IsAcmFormatChosen() const {
    std::lock_guard lock(mutex_);
    return chosen_;
}

FileFormatInfo SystemCodecs::GetAcmFileFormat(int* count) const {
    std::lock_guard lock(mutex_);
    FileFormatInfo info{};
    // The extension comes from the first container, e.g. ".wav" for PCM or ".mp3" for MPEG layer
    // 3, and snprintf keeps it within the buffer.
    std::snprintf(info.extension, sizeof info.extension, "%s", containers_.front().extension);
    info.tagging = 1;
    if (count)
        *count = static_cast<int>(containers_.size());
    return info;
}

QByteArray SystemCodecs::Format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

int SystemCodecs::EncodeWholeFile(EncoderHost& host, const EncodeRequest& request,
                                  QString* outputName) {
    QByteArray format;
    AcmContainer container{};
    {
        std::lock_guard lock(mutex_);
        format = format_;
        container = containers_.front();
    }
    const QString& basePath = request.basePath;
    const QString output = basePath + QString::fromLatin1(container.extension);
    if (outputName)
        *outputName = output;
    const bool untouched =
        !request.stripSilence && !request.leadingZeroBytes && !request.trailingZeroBytes;
    // Only CD-format PCM going into a RIFF container, with no silence stripping or added zeros,
    // skips encoding.
    if (IsCdFormat(format) && container.riff && untouched) {
        // The temporary WAV already is the output.
        if (request.progress)
            request.progress(0.0f, request.progressValue);
        // Moved like any other output: synced, keeping an older file's mode, never half there.
        if (!MoveFileIntoPlace(QFile::encodeName(EncodeSource(request)).toStdString(),
                               QFile::encodeName(output).toStdString())) {
            // After a failed move, the temporary source is deleted only when the request asks for
            // it.
            if (request.deleteSourceOnFailure)
                QFile::remove(EncodeSource(request));
            return ACD_MOVE_ERROR;
        }
        if (request.progress)
            request.progress(100.0f, request.progressValue);
        return ACD_OK;
    }
    EncodeRequest plain = request;
    // The copy handed to the host uses the system-codec encoder index and carries no tags.
    plain.encoderIndex = kAcmEncoderIndex;
    plain.tags = NoTagHandOver{};
    return host.EncodeWaveFileWith(
        plain, [&](EncoderHandle* h) { return host.OpenEncoder(plain, h); }, outputName);
}

} // namespace vx
