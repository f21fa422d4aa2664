#include "encode/system_codec_formats.h"

#include "encode/av_audio_encoder.h"

#include <QLocale>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace vx {
namespace {

constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagMpeg = 0x50;
constexpr uint16_t kTagMpegLayer3 = 0x55;

uint16_t le16(const QByteArray& b, int at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

tWAVEFORMATEX header(const QByteArray& format) {
    tWAVEFORMATEX w{};
    std::memcpy(&w, format.constData(), sizeof w);
    return w;
}

// The record a WAV file written by libavformat carries for this encoder set-up.
QByteArray formatRecord(const AVCodecContext* enc) {
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "wav", nullptr) < 0)
        return {};
    QByteArray out;
    AVStream* st = avformat_new_stream(fmt, nullptr);
    uint8_t* buf = nullptr;
    if (st && avcodec_parameters_from_context(st->codecpar, enc) >= 0 &&
        avio_open_dyn_buf(&fmt->pb) >= 0) {
        fmt->flags |= AVFMT_FLAG_BITEXACT;
        st->time_base = AVRational{1, enc->sample_rate};
        const bool ok = avformat_write_header(fmt, nullptr) >= 0;
        avio_flush(fmt->pb);
        const int size = avio_close_dyn_buf(fmt->pb, &buf);
        fmt->pb = nullptr;
        if (ok && size > 20) {
            const QByteArray file(reinterpret_cast<const char*>(buf), size);
            // "RIFF" size "WAVE", then chunks: take the body of "fmt ".
            for (int at = 12; at + 8 <= file.size();) {
                const uint32_t len = static_cast<uint32_t>(le16(file, at + 4)) |
                                     static_cast<uint32_t>(le16(file, at + 6)) << 16;
                if (file.mid(at, 4) == "fmt " && at + 8 + static_cast<qint64>(len) <= file.size()) {
                    out = file.mid(at + 8, static_cast<int>(len));
                    break;
                }
                at += 8 + static_cast<int>(len) + static_cast<int>(len & 1);
            }
        }
        av_free(buf);
    }
    avformat_free_context(fmt);
    if (out.size() == 16) // the plain PCM record: complete it with cbSize 0
        out.append(2, '\0');
    return out.size() >= 18 ? out : QByteArray();
}

QString channelsName(int channels) {
    return channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
}

QString rateName(int rate) {
    return QLocale(QLocale::English).toString(rate) + QStringLiteral(" Hz");
}

bool isPlainCodec(AVCodecID id) {
    // PCM and ADPCM: the bit rate follows from rate and layout.
    return (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT) ||
           (id >= AV_CODEC_ID_ADPCM_IMA_QT && id < AV_CODEC_ID_AMR_NB);
}

bool supportsRate(const AVCodec* c, int rate) {
    if (!c->supported_samplerates)
        return true;
    for (const int* r = c->supported_samplerates; *r; ++r)
        if (*r == rate)
            return true;
    return false;
}

// Opens the encoder with the set-up; the record when it works.
QByteArray probe(const AVCodec* codec, int rate, int channels, int64_t bitRate) {
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    if (!enc)
        return {};
    enc->sample_rate = rate;
    av_channel_layout_default(&enc->ch_layout, channels);
    enc->bit_rate = bitRate;
    enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    enc->time_base = AVRational{1, rate};
    enc->flags |= AV_CODEC_FLAG_BITEXACT;
    QByteArray record;
    if (avcodec_open2(enc, codec, nullptr) >= 0 && (bitRate == 0 || enc->bit_rate == bitRate))
        record = formatRecord(enc);
    avcodec_free_context(&enc);
    // Offer only what encodes again from its record alone.
    const auto setup = SetupForFormat(record);
    if (!setup || setup->codecId != codec->id)
        return {};
    return record;
}

} // namespace

QByteArray CdFormatBlock() {
    const tWAVEFORMATEX cd = CdAudioFormat();
    return QByteArray(reinterpret_cast<const char*>(&cd), sizeof cd);
}

bool IsValidFormatBlock(const QByteArray& format) {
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
    const uint16_t tag = format.size() >= 2 ? le16(format, 0) : 0;
    if (tag == kWaveFormatPcm)
        return {{true, ".wav"}, {false, ".pcm"}, {false, ".raw"}};
    if (tag == kTagMpeg) {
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
    if (tag == kTagExtensible) {
        if (w.cbSize < 22)
            return std::nullopt;
        tag = le16(format, 24); // the first two bytes of the sub-format GUID
    }
    AVCodecID id = AV_CODEC_ID_NONE;
    if (tag == kWaveFormatPcm) {
        switch (w.wBitsPerSample) {
        case 8:
            id = AV_CODEC_ID_PCM_U8;
            break;
        case 16:
            id = AV_CODEC_ID_PCM_S16LE;
            break;
        case 24:
            id = AV_CODEC_ID_PCM_S24LE;
            break;
        case 32:
            id = AV_CODEC_ID_PCM_S32LE;
            break;
        default:
            return std::nullopt;
        }
    } else if (tag == kTagFloat) {
        id = w.wBitsPerSample == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F32LE;
    } else {
        const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
        id = av_codec_get_id(tables, tag);
    }
    if (id == AV_CODEC_ID_NONE || !avcodec_find_encoder(id) || w.nChannels < 1 || w.nChannels > 2 ||
        w.nSamplesPerSec < 1000 || w.nSamplesPerSec > 384000)
        return std::nullopt;
    SystemCodecSetup s;
    s.codecId = id;
    s.sampleRate = static_cast<int>(w.nSamplesPerSec);
    s.channels = w.nChannels;
    s.bitRate = isPlainCodec(id) ? 0 : static_cast<int64_t>(w.nAvgBytesPerSec) * 8;
    s.blockAlign = 0;
    return s;
}

std::vector<SystemCodecFormat> EnumerateSystemCodecFormats() {
    // Trying every rate and layout makes the codecs complain about the ones they refuse.
    const int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    struct RestoreLog {
        int level;
        ~RestoreLog() { av_log_set_level(level); }
    } restore{logLevel};
    static const int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
    static const int kLossyRates[] = {44100, 48000};
    static const int kBitRates[] = {32, 48, 64, 96, 128, 160, 192, 224, 256, 320};
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    std::vector<SystemCodecFormat> out;
    void* it = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&it)) {
        if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_AUDIO ||
            (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) ||
            av_codec_get_tag(tables, codec->id) == 0 || avcodec_find_encoder(codec->id) != codec)
            continue;
        const QString tagName =
            QString::fromUtf8(codec->long_name ? codec->long_name : codec->name);
        const bool plain = isPlainCodec(codec->id);
        for (int channels : {2, 1}) {
            if (plain) {
                for (int rate : kRates) {
                    if (!supportsRate(codec, rate))
                        continue;
                    const QByteArray record = probe(codec, rate, channels, 0);
                    if (record.isEmpty())
                        continue;
                    const tWAVEFORMATEX w = header(record);
                    QString name = rateName(rate);
                    if (w.wBitsPerSample)
                        name += QStringLiteral(", %1 Bit").arg(w.wBitsPerSample);
                    out.push_back(
                        {tagName, name + QStringLiteral(", ") + channelsName(channels), record});
                }
                continue;
            }
            for (int rate : kLossyRates) {
                if (!supportsRate(codec, rate))
                    continue;
                for (int kbps : kBitRates) {
                    const QByteArray record = probe(codec, rate, channels, kbps * 1000LL);
                    if (record.isEmpty())
                        continue;
                    out.push_back({tagName,
                                   QStringLiteral("%1 kbit/s, %2, %3")
                                       .arg(kbps)
                                       .arg(rateName(rate), channelsName(channels)),
                                   record});
                }
            }
        }
    }
    return out;
}

} // namespace vx
