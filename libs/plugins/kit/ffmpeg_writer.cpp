#include "ffmpeg_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <string>

#include "encode/acd_abi.h"

namespace vx::plugin {
namespace {

// Encoders without a frame size of their own (PCM) get frames of this many samples.
constexpr int kPlainFrameSamples = 4096;

AVSampleFormat pickSampleFormat(const AVCodec* codec) {
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_S16P)
            return *f;
    return codec->sample_fmts[0];
}

} // namespace

struct FfmpegWriter::State {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* enc = nullptr;
    AVStream* stream = nullptr;
    SwrContext* swr = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int frameSamples = 0;
    bool smallLastFrame = false;
    int channelPick = -1;
    int64_t nextPts = 0;
    std::vector<int16_t> mono;
    uint8_t** converted = nullptr;
    int convertedCapacity = 0;
    bool headerWritten = false;

    ~State() {
        if (fmt) {
            if (fmt->pb)
                avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
        avcodec_free_context(&enc);
        swr_free(&swr);
        if (fifo)
            av_audio_fifo_free(fifo);
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (converted)
            av_freep(&converted[0]);
        av_freep(&converted);
    }

    // Drains every packet the encoder has ready into the container.
    int drain() {
        for (;;) {
            const int rc = avcodec_receive_packet(enc, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return ACD_OK;
            if (rc < 0)
                return ACD_ENCODER_ERROR;
            av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(fmt, packet) < 0)
                return ACD_WRITE_ERROR;
        }
    }

    int encodeFrame(int samples) {
        av_frame_unref(frame);
        frame->nb_samples = samples;
        frame->format = enc->sample_fmt;
        frame->sample_rate = enc->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 ||
            av_frame_get_buffer(frame, 0) < 0)
            return ACD_OUT_OF_MEMORY;
        const int got = av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), samples);
        if (got < 0)
            return ACD_ENCODER_ERROR;
        if (got < samples) // an encoder that needs whole frames gets the end padded with silence
            av_samples_set_silence(frame->data, got, samples - got, enc->ch_layout.nb_channels,
                                   enc->sample_fmt);
        frame->pts = nextPts;
        nextPts += samples;
        if (avcodec_send_frame(enc, frame) < 0)
            return ACD_ENCODER_ERROR;
        return drain();
    }

    int encodeWholeFrames() {
        while (av_audio_fifo_size(fifo) >= frameSamples)
            if (const int rc = encodeFrame(frameSamples); rc != ACD_OK)
                return rc;
        return ACD_OK;
    }

    // Converts input frames (or flushes the resampler when in is null) into the FIFO.
    int convert(const uint8_t* in, int inSamples) {
        const int out = swr_get_out_samples(swr, inSamples);
        if (out > convertedCapacity) {
            if (converted)
                av_freep(&converted[0]);
            av_freep(&converted);
            if (av_samples_alloc_array_and_samples(&converted, nullptr,
                                                   enc->ch_layout.nb_channels, out,
                                                   enc->sample_fmt, 0) < 0)
                return ACD_OUT_OF_MEMORY;
            convertedCapacity = out;
        }
        const uint8_t* inPlanes[1] = {in};
        const int made = swr_convert(swr, converted, out, in ? inPlanes : nullptr, inSamples);
        if (made < 0)
            return ACD_ENCODER_ERROR;
        if (made > 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted), made) < made)
            return ACD_OUT_OF_MEMORY;
        return ACD_OK;
    }
};

FfmpegWriter::FfmpegWriter() = default;
FfmpegWriter::~FfmpegWriter() = default;

int FfmpegWriter::Open(const std::string& path, const FfmpegTarget& target,
                       const std::map<std::string, std::string>& metadata,
                       const std::vector<uint8_t>* leadingBytes) {
    s_ = std::make_unique<State>();
    State& s = *s_;
    s.channelPick = target.channelPick;
    const AVCodec* codec = avcodec_find_encoder_by_name(target.codec);
    if (!codec)
        return ACD_ENCODER_ERROR;
    if (avformat_alloc_output_context2(&s.fmt, nullptr, target.container, path.c_str()) < 0)
        return ACD_ENCODER_ERROR;
    s.enc = avcodec_alloc_context3(codec);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.enc || !s.frame || !s.packet)
        return ACD_OUT_OF_MEMORY;
    s.enc->sample_rate = target.sampleRate;
    s.enc->sample_fmt = pickSampleFormat(codec);
    av_channel_layout_default(&s.enc->ch_layout, target.channels);
    s.enc->bit_rate = target.bitRate;
    s.enc->time_base = AVRational{1, target.sampleRate};
    if (s.fmt->oformat->flags & AVFMT_GLOBALHEADER)
        s.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Containers of our own kind stay byte-for-byte reproducible.
    s.enc->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(s.enc, codec, nullptr) < 0)
        return ACD_ENCODER_ERROR;
    const bool variable = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    s.frameSamples = (s.enc->frame_size > 0 && !variable) ? s.enc->frame_size : kPlainFrameSamples;
    s.smallLastFrame = variable || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) ||
                       s.enc->frame_size <= 0;

    s.stream = avformat_new_stream(s.fmt, nullptr);
    if (!s.stream || avcodec_parameters_from_context(s.stream->codecpar, s.enc) < 0)
        return ACD_OUT_OF_MEMORY;
    s.stream->time_base = s.enc->time_base;
    for (const auto& [key, value] : metadata)
        if (!value.empty())
            av_dict_set(&s.fmt->metadata, key.c_str(), value.c_str(), 0);
    s.fmt->flags |= AVFMT_FLAG_BITEXACT;

    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, target.channelPick < 0 ? 2 : 1);
    const int swrRc = swr_alloc_set_opts2(&s.swr, &s.enc->ch_layout, s.enc->sample_fmt,
                                          s.enc->sample_rate, &inLayout, AV_SAMPLE_FMT_S16,
                                          44100, 0, nullptr);
    if (swrRc < 0 || swr_init(s.swr) < 0)
        return ACD_ENCODER_ERROR;
    s.fifo = av_audio_fifo_alloc(s.enc->sample_fmt, s.enc->ch_layout.nb_channels, s.frameSamples);
    if (!s.fifo)
        return ACD_OUT_OF_MEMORY;

    if (avio_open(&s.fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return ACD_FILE_CREATION_ERROR;
    if (leadingBytes && !leadingBytes->empty())
        avio_write(s.fmt->pb, leadingBytes->data(), static_cast<int>(leadingBytes->size()));
    AVDictionary* options = nullptr;
    if (std::string(target.container) == "aiff" && s.fmt->metadata)
        av_dict_set(&options, "write_id3v2", "1", 0); // AIFF's own chunks hold only four tags
    const int headerRc = avformat_write_header(s.fmt, &options);
    av_dict_free(&options);
    if (headerRc < 0)
        return s.fmt->pb->error ? ACD_WRITE_ERROR : ACD_ENCODER_ERROR;
    s.headerWritten = true;
    return s.fmt->pb->error ? ACD_WRITE_ERROR : ACD_OK;
}

int FfmpegWriter::Write(const int16_t* frames, size_t frameCount) {
    if (!s_ || !s_->headerWritten)
        return ACD_INVALID_PARAMETERS;
    State& s = *s_;
    // Bounded steps keep the conversion buffers small whatever the caller hands over.
    constexpr size_t kStep = 16384;
    for (size_t done = 0; done < frameCount;) {
        const size_t n = std::min(kStep, frameCount - done);
        const int16_t* src = frames + done * 2;
        if (s.channelPick >= 0) {
            s.mono.resize(n);
            for (size_t i = 0; i < n; ++i)
                s.mono[i] = src[i * 2 + s.channelPick];
            src = s.mono.data();
        }
        if (int rc = s.convert(reinterpret_cast<const uint8_t*>(src), static_cast<int>(n));
            rc != ACD_OK)
            return rc;
        if (int rc = s.encodeWholeFrames(); rc != ACD_OK)
            return rc;
        done += n;
    }
    return s.fmt->pb->error ? ACD_WRITE_ERROR : ACD_OK;
}

int FfmpegWriter::Finish() {
    if (!s_ || !s_->headerWritten)
        return ACD_INVALID_PARAMETERS;
    State& s = *s_;
    if (int rc = s.convert(nullptr, 0); rc != ACD_OK)
        return rc;
    if (int rc = s.encodeWholeFrames(); rc != ACD_OK)
        return rc;
    if (const int left = av_audio_fifo_size(s.fifo); left > 0)
        if (int rc = s.encodeFrame(s.smallLastFrame ? left : s.frameSamples); rc != ACD_OK)
            return rc;
    if (avcodec_send_frame(s.enc, nullptr) < 0)
        return ACD_ENCODER_ERROR;
    if (int rc = s.drain(); rc != ACD_OK)
        return rc;
    if (av_write_trailer(s.fmt) < 0)
        return ACD_WRITE_ERROR;
    avio_flush(s.fmt->pb);
    const bool failed = s.fmt->pb->error != 0;
    if (avio_closep(&s.fmt->pb) < 0 || failed)
        return ACD_WRITE_ERROR;
    s_.reset();
    return ACD_OK;
}

void FfmpegWriter::Close() { s_.reset(); }

} // namespace vx::plugin
