#pragma once
// The system-codec encoder: the pseudo plug-in kAcmEncoderIndex, encoding into one
// libavcodec format the user chose, written as a RIFF WAV file holding that format or as
// a bare stream (by the format's container list). The choice persists in the settings.
//
// The state is written on the main thread (LoadAcmFormat, ChooseAcmFormat) and read by
// the extraction job's thread; each Open makes an encoder of its own.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <vector>

#include "encode/acd_abi.h"
#include "encode/encoder_host.h"
#include "encode/system_codec_formats.h"

namespace vx {

class TSettings;

// Conversion runs in blocks of 12 CD sectors.
inline constexpr uint32_t kAcmSourceBlockSize = 28224;

class SystemCodecs {
public:
    SystemCodecs();

    // Restores the chosen format from "b45"/"b46"/"b48"/"b49".
    void LoadAcmFormat(const TSettings& settings);
    // Takes a format for this run only (the command line's choice), without saving it.
    bool UseAcmFormat(const SystemCodecFormat& chosen);
    // Takes the entry the chooser returned and saves it.
    bool ChooseAcmFormat(TSettings& settings, const SystemCodecFormat& chosen);

    bool GetAcmFormatNames(QString* tagName, QString* formatName) const;
    bool IsAcmFormatChosen() const;
    // The first container's file format (tagging offered); count receives the number of
    // containers.
    FileFormatInfo GetAcmFileFormat(int* count) const;
    QByteArray Format() const;

    // The encoder host's operations for kAcmEncoderIndex.
    int Open(const QString& basePath, EncoderHandle* handle);
    int Compress(const void* data, uint32_t bytes, EncoderHandle handle);
    int Close(bool finish, QString* outputName, EncoderHandle handle);
    // The request's tags are not used: these formats carry no tags of their own.
    int EncodeWholeFile(EncoderHost& host, const EncodeRequest& request, QString* outputName);

private:
    void setFormat(const QByteArray& format);

    mutable std::mutex mutex_;
    QByteArray format_;
    QString tagName_;
    QString formatName_;
    bool chosen_ = false;
    std::vector<AcmContainer> containers_;
};

} // namespace vx
