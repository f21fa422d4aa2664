#pragma once
// The formats of the system codecs: libavcodec's audio encoders that have a RIFF WAVE
// format tag, described by the wave format record a WAV file of theirs carries.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "encode/wave_format.h"

namespace vx {

// The largest format record accepted from the settings (cbSize is 16 bits).
inline constexpr int kMaxFormatBlockSize = 18 + 0xFFFF;

// One entry of the format chooser.
struct SystemCodecFormat {
    QString tagName;    // the codec, e.g. "MP3 (MPEG audio layer 3)"
    QString formatName; // e.g. "128 kbit/s, 44,100 Hz, Stereo"
    QByteArray format;  // the wave format record with its extra bytes
};

// Every choosable codec, bit rate, sample rate and channel layout; each entry was opened
// once to be sure it works. Takes a moment: meant for the chooser, not for start-up.
std::vector<SystemCodecFormat> EnumerateSystemCodecFormats();

// One container for a destination format: RIFF WAV or a bare stream, and its extension.
struct AcmContainer {
    bool riff;
    const char* extension;
};
std::vector<AcmContainer> ContainersForFormat(const QByteArray& format);

// What the encoder needs to know of a format record; nothing when the record is malformed
// or names no encoder this libavcodec has.
struct SystemCodecSetup {
    int codecId = 0; // AVCodecID
    int sampleRate = 44100;
    int channels = 2;
    int64_t bitRate = 0;
    int blockAlign = 0;
};
std::optional<SystemCodecSetup> SetupForFormat(const QByteArray& format);

// The record is whole: at least 18 bytes, and its cbSize extra bytes are present.
bool IsValidFormatBlock(const QByteArray& format);

// 16-bit stereo 44.1 kHz PCM: the temporary WAV can be moved into place as it is.
bool IsCdFormat(const QByteArray& format);

QByteArray CdFormatBlock();

} // namespace vx
