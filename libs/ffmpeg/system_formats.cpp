/*
 * Discovers which WAV format records the linked libavcodec can produce. EnumerateSystemFormats
 * walks the audio encoders that have a RIFF tag and are the default encoder for their id. It opens
 * each one with test rates, channel counts and bit rates through probe, and for every set-up that
 * opens, formatRecord writes a WAV header in memory and cuts out the body of its fmt chunk for the
 * callback. CodecForWaveTag goes the other way, from a WAVE format tag and bit depth to a codec id
 * that has an encoder. libav logging is silenced during the enumeration and restored afterwards.
 */
#include "system_formats.h"

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace vx {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;

// Reads 4 bytes little-endian starting at at; the caller makes sure they exist. The bytes 10 00 00
// 00 give 16.
uint32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

// The record a WAV file written by libavformat carries for this encoder set-up.
std::string formatRecord(const AVCodecContext* enc) {
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "wav", nullptr) < 0)
        return {};
    std::string out;
    AVStream* st = avformat_new_stream(fmt, nullptr);
    uint8_t* buf = nullptr;
    // A dynamic buffer collects the header in memory, so nothing touches a file.
    if (st && avcodec_parameters_from_context(st->codecpar, enc) >= 0 &&
        avio_open_dyn_buf(&fmt->pb) >= 0) {
        fmt->flags |= AVFMT_FLAG_BITEXACT;
        // Sets the stream's time base to one tick per sample before the header is written.
        st->time_base = AVRational{1, enc->sample_rate};
        const bool ok = avformat_write_header(fmt, nullptr) >= 0;
        avio_flush(fmt->pb);
        const int size = avio_close_dyn_buf(fmt->pb, &buf);
        fmt->pb = nullptr;
        // 20 bytes are the 12-byte RIFF header plus one 8-byte chunk header, the least that can
        // hold a chunk.
        if (ok && size > 20) {
            const std::string file(reinterpret_cast<const char*>(buf), static_cast<size_t>(size));
            // "RIFF" size "WAVE", then chunks: take the body of "fmt ".
            for (size_t at = 12; at + 8 <= file.size();) {
                const uint32_t len = le32(file, at + 4);
                // The body is taken only when it lies wholly inside the buffer. The 64-bit sum
                // cannot overflow for any 32-bit length.
                if (file.compare(at, 4, "fmt ") == 0 && at + 8 + uint64_t{len} <= file.size()) {
                    out = file.substr(at + 8, len);
                    break;
                }
                at += 8 + uint64_t{len} + (len & 1);
            }
        }
        av_free(buf);
    }
    avformat_free_context(fmt);
    if (out.size() == 16) // the plain PCM record: complete it with cbSize 0
        out.append(2, '\0');
    // Anything shorter than 18 bytes is dropped, and an empty string means there is no record.
    return out.size() >= 18 ? out : std::string();
}

bool isPlainCodec(AVCodecID id) {
    // PCM and ADPCM: the bit rate follows from rate and layout.
    return (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT) ||
           (id >= AV_CODEC_ID_ADPCM_IMA_QT && id < AV_CODEC_ID_AMR_NB);
}

bool supportsRate(const AVCodec* c, int rate) {
    // A codec with no rate list accepts any rate.
    if (!c->supported_samplerates)
        return true;
    for (const int* r = c->supported_samplerates; *r; ++r)
        if (*r == rate)
            return true;
    return false;
}

// Opens the encoder with the set-up; the record when it works.
std::string probe(const AVCodec* codec, int rate, int channels, int64_t bitRate) {
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    if (!enc)
        return {};
    enc->sample_rate = rate;
    av_channel_layout_default(&enc->ch_layout, channels);
    enc->bit_rate = bitRate;
    // Uses the codec's first listed sample format, or S16 when it lists none.
    enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    enc->time_base = AVRational{1, rate};
    enc->flags |= AV_CODEC_FLAG_BITEXACT;
    std::string record;
    // An encoder may change the bit rate when it opens. A set-up whose bit rate changed yields no
    // record, so each record matches the rate that was asked for. Plain codecs pass 0 and skip the
    // check.
    if (avcodec_open2(enc, codec, nullptr) >= 0 && (bitRate == 0 || enc->bit_rate == bitRate))
        record = formatRecord(enc);
    avcodec_free_context(&enc);
    return record;
}

} // namespace

// Returns 0 when the tag or depth is unknown or no encoder exists; otherwise the codec id, with
// *plain set when plain is non-null. Tag 1 with 12 bits gives 0. Tag 3 gives F64LE only for 64
// bits and F32LE for any other depth.
int32_t CodecForWaveTag(uint16_t tag, uint16_t bitsPerSample, int32_t* plain) {
    AVCodecID id = AV_CODEC_ID_NONE;
    if (tag == kTagPcm) {
        switch (bitsPerSample) {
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
            return 0;
        }
    } else if (tag == kTagFloat) {
        id = bitsPerSample == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F32LE;
    } else {
        // Any other tag is looked up in libavformat's RIFF audio table.
        const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
        id = av_codec_get_id(tables, tag);
    }
    if (id == AV_CODEC_ID_NONE || !avcodec_find_encoder(id))
        return 0;
    if (plain)
        *plain = isPlainCodec(id) ? 1 : 0;
    return id;
}

void EnumerateSystemFormats(void (*each)(void* context, const VxAvSystemFormat* format),
                            void* context) {
    // Trying every rate and layout makes the codecs complain about the ones they refuse.
    const int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    // The destructor restores the previous log level on every way out of the function.
    struct RestoreLog {
        int level;
        ~RestoreLog() { av_log_set_level(level); }
    } restore{logLevel};
    static const int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
    static const int kLossyRates[] = {44100, 48000};
    static const int kBitRates[] = {32, 48, 64, 96, 128, 160, 192, 224, 256, 320};
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    void* it = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&it)) {
        // Skips experimental encoders, those without a RIFF tag, and every encoder that is not the
        // default for its id, so each codec id is reported once.
        if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_AUDIO ||
            (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) ||
            av_codec_get_tag(tables, codec->id) == 0 || avcodec_find_encoder(codec->id) != codec)
            continue;
        VxAvSystemFormat f{};
        f.codecId = codec->id;
        f.codecName = codec->long_name ? codec->long_name : codec->name;
        f.plain = isPlainCodec(codec->id) ? 1 : 0;
        auto report = [&](int rate, int channels, int64_t bitRate) {
            const std::string record = probe(codec, rate, channels, bitRate);
            if (record.empty())
                return;
            f.sampleRate = rate;
            f.channels = channels;
            f.bitRate = bitRate;
            // The pointer refers to a local string and is valid only during the callback.
            f.record = reinterpret_cast<const uint8_t*>(record.data());
            f.recordSize = static_cast<uint32_t>(record.size());
            each(context, &f);
        };
        // Stereo comes before mono. Plain codecs are probed at the 7 listed rates with bit rate 0,
        // so each can give up to 14 records. Others are probed at 44.1 and 48 kHz with each of the
        // 10 bit rates, so each can give up to 40.
        for (int channels : {2, 1}) {
            if (f.plain) {
                for (int rate : kRates)
                    if (supportsRate(codec, rate))
                        report(rate, channels, 0);
                continue;
            }
            for (int rate : kLossyRates)
                if (supportsRate(codec, rate))
                    for (int kbps : kBitRates)
                        report(rate, channels, kbps * 1000LL);
        }
    }
}

} // namespace vx
