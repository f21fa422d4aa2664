/*
 * Interprets wave format records, a tWAVEFORMATEX followed by cbSize extra bytes. It checks that
 * they are whole, names their containers, maps them to a libavcodec encoder setup through the
 * ffmpeg module, and lists the formats offered for choosing. Fields are read little-endian from
 * the byte array once IsValidFormatBlock has confirmed the length. EnumerateSystemCodecFormats
 * keeps only records whose setup maps back to the codec that produced them.
 */
#include "encode/system_codec_formats.h"

#include <QLocale>
#include <cstring>

#include "platform/ffmpeg_module.h"

namespace vx {
namespace {

constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint16_t kTagMpeg = 0x50;
constexpr uint16_t kTagMpegLayer3 = 0x55;

// Reads bytes at and at+1 as little-endian; callers check the size first.
uint16_t le16(const QByteArray& b, int at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

tWAVEFORMATEX header(const QByteArray& format) {
    tWAVEFORMATEX w{};
    // Callers pass only records that IsValidFormatBlock has accepted.
    std::memcpy(&w, format.constData(), sizeof w);
    return w;
}

QString channelsName(int channels) {
    return channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
}

QString rateName(int rate) {
    // The English locale groups thousands, so 44100 gives "44,100 Hz".
    return QLocale(QLocale::English).toString(rate) + QStringLiteral(" Hz");
}

} // namespace

QByteArray CdFormatBlock() {
    const tWAVEFORMATEX cd = CdAudioFormat();
    return QByteArray(reinterpret_cast<const char*>(&cd), sizeof cd);
}

bool IsValidFormatBlock(const QByteArray& format) {
    // cbSize sits at offset 16. Example: a 20-byte record with cbSize 2 is valid; with cbSize 4 it
    // is not.
    return format.size() >= 18 && format.size() <= kMaxFormatBlockSize &&
           18 + le16(format, 16) <= format.size();
}

bool IsCdFormat(const QByteArray& format) {
    if (!IsValidFormatBlock(format))
        return false;
    const tWAVEFORMATEX w = header(format);
    return w.wFormatTag == kWaveFormatPcm && w.nChannels == 2 && w.wBitsPerSample == 16 &&
           w.nSamplesPerSec == 44100;
}

std::vector<AcmContainer> ContainersForFormat(const QByteArray& format) {
    // Records shorter than 2 bytes count as tag 0 and get the default containers.
    const uint16_t tag = format.size() >= 2 ? le16(format, 0) : 0;
    if (tag == kWaveFormatPcm)
        return {{true, ".wav"}, {false, ".pcm"}, {false, ".raw"}};
    if (tag == kTagMpeg) {
        // The layer is the low 3 bits of the 16-bit field at offset 18: 1 gives .mp1, 2 gives
        // .mp2, anything else .mp3.
        const int layer = format.size() >= 20 ? (le16(format, 18) & 7) : 0;
        const char* ext = layer == 1 ? ".mp1" : layer == 2 ? ".mp2" : ".mp3";
        return {{false, ext}, {true, ".wav"}};
    }
    if (tag == kTagMpegLayer3)
        return {{false, ".mp3"}, {true, ".wav"}};
    return {{true, ".wav"}, {false, ".raw"}};
}

std::optional<SystemCodecSetup> SetupForFormat(const QByteArray& format) {
    if (!IsValidFormatBlock(format))
        return std::nullopt;
    const tWAVEFORMATEX w = header(format);
    uint16_t tag = w.wFormatTag;
    // For an extensible record the tag comes from the sub-format GUID, which needs at least 22
    // extra bytes.
    if (tag == kTagExtensible) {
        if (w.cbSize < 22)
            return std::nullopt;
        tag = le16(format, 24); // the first two bytes of the sub-format GUID
    }
    if (w.nChannels < 1 || w.nChannels > 2 || w.nSamplesPerSec < 1000 || w.nSamplesPerSec > 384000)
        return std::nullopt;
    const VxFfmpegApi* ffmpeg = FfmpegModule();
    int32_t plain = 0;
    // A nonzero plain value returned through the third argument leaves bitRate at 0. Otherwise
    // bitRate is nAvgBytesPerSec * 8, so 16000 bytes/s gives 128000.
    const int32_t id = ffmpeg ? ffmpeg->CodecForWaveTag(tag, w.wBitsPerSample, &plain) : 0;
    if (id == 0)
        return std::nullopt;
    SystemCodecSetup s;
    s.codecId = id;
    s.sampleRate = static_cast<int>(w.nSamplesPerSec);
    s.channels = w.nChannels;
    s.bitRate = plain ? 0 : static_cast<int64_t>(w.nAvgBytesPerSec) * 8;
    s.blockAlign = 0;
    return s;
}

std::vector<SystemCodecFormat> EnumerateSystemCodecFormats() {
    std::vector<SystemCodecFormat> out;
    const VxFfmpegApi* ffmpeg = FfmpegModule();
    if (!ffmpeg)
        return out;
    ffmpeg->EnumerateSystemFormats(
        [](void* context, const VxAvSystemFormat* f) {
            const QByteArray record(reinterpret_cast<const char*>(f->record),
                                    static_cast<qsizetype>(f->recordSize));
            // Offer only what encodes again from its record alone.
            const auto setup = SetupForFormat(record);
            // Entries whose record does not resolve to the same codec id are dropped.
            if (!setup || setup->codecId != f->codecId)
                return;
            const QString tagName = QString::fromUtf8(f->codecName);
            QString name;
            if (f->plain) {
                name = rateName(f->sampleRate);
                // The bit depth appears only when nonzero, as in "44,100 Hz, 16 Bit, Stereo".
                if (const tWAVEFORMATEX w = header(record); w.wBitsPerSample)
                    name += QStringLiteral(", %1 Bit").arg(w.wBitsPerSample);
                name += QStringLiteral(", ") + channelsName(f->channels);
            } else {
                // Integer division truncates, so a bitRate of 128000 shows as 128 kbit/s.
                name = QStringLiteral("%1 kbit/s, %2, %3")
                           .arg(f->bitRate / 1000)
                           .arg(rateName(f->sampleRate), channelsName(f->channels));
            }
            // context is the out vector passed below.
            static_cast<std::vector<SystemCodecFormat>*>(context)->push_back(
                {tagName, name, record});
        },
        &out);
    return out;
}

} // namespace vx
