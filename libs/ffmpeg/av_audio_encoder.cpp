/*
 * Wraps a libavcodec audio encoder that takes interleaved 16-bit stereo at 44.1 kHz. Open builds
 * the codec context, a resampler to the encoder's rate, layout and sample format, and a sample
 * FIFO. The resampler takes both channels, or one picked channel as mono. Write converts input in
 * bounded chunks into the FIFO, encodes every whole frame and passes each packet to the sink.
 * Flush empties the resampler, encodes the remainder (short or padded) and drains the encoder. All
 * state sits in State behind s_, so Open must precede Write and Flush.
 */
#include "av_audio_encoder.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include "encode/acd_abi.h"

namespace vx {
namespace {

// Encoders without a frame size of their own (PCM) get frames of this many samples.
constexpr int kPlainFrameSamples = 4096;

// Takes the first 16-bit format the codec lists, interleaved or planar, so the samples keep their
// depth. A codec listing no formats gets interleaved 16-bit; one offering neither 16-bit form gets
// its first listed format.
AVSampleFormat pickSampleFormat(const AVCodec* codec) {
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_S16P)
            return *f;
    return codec->sample_fmts[0];
}

} // namespace

// Holds every libav object of one open encoder. The destructor frees them in turn, so an Open that
// fails midway leaves nothing behind.
struct AvAudioEncoder::State {
    AVCodecContext* enc = nullptr;
    SwrContext* swr = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Samples per encoded frame; smallLastFrame says whether the final frame may be shorter than
    // this.
    int frameSamples = 0;
    bool smallLastFrame = false;
    int channelPick = -1;
    // Counted in samples, matching the 1/sampleRate time base that Open sets.
    int64_t nextPts = 0;
    std::vector<int16_t> mono;
    // Resampler output planes, reused across calls and grown to convertedCapacity samples when a
    // call needs more.
    uint8_t** converted = nullptr;
    int convertedCapacity = 0;

    ~State() {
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

    // EAGAIN (the encoder wants input) and EOF (it is fully flushed) both count as success. A
    // sink's non-OK code stops the loop and is returned unchanged.
    int drain(const PacketSink& sink) {
        for (;;) {
            const int rc = avcodec_receive_packet(enc, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return ACD_OK;
            if (rc < 0)
                return ACD_ENCODER_ERROR;
            const int written = sink(packet);
            av_packet_unref(packet);
            if (written != ACD_OK)
                return written;
        }
    }

    int encodeFrame(int samples, const PacketSink& sink) {
        // The unref releases the previous buffer, so the format fields and a new buffer are set up
        // again for every frame.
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
        // Padding counts toward the timestamps: two 1152-sample frames get pts 0 and 1152.
        frame->pts = nextPts;
        nextPts += samples;
        if (avcodec_send_frame(enc, frame) < 0)
            return ACD_ENCODER_ERROR;
        return drain(sink);
    }

    int encodeWholeFrames(const PacketSink& sink) {
        // Leaves fewer than frameSamples samples in the FIFO, for the next Write or for Flush.
        while (av_audio_fifo_size(fifo) >= frameSamples)
            if (const int rc = encodeFrame(frameSamples, sink); rc != ACD_OK)
                return rc;
        return ACD_OK;
    }

    // Converts input frames (or flushes the resampler when in is null) into the FIFO.
    int convert(const uint8_t* in, int inSamples) {
        const int out = swr_get_out_samples(swr, inSamples);
        if (out <= 0)
            return ACD_OK;
        // The buffer is replaced only when too small, and then it is freed as data plane first,
        // then pointer array.
        if (out > convertedCapacity) {
            if (converted)
                av_freep(&converted[0]);
            av_freep(&converted);
            if (av_samples_alloc_array_and_samples(&converted, nullptr, enc->ch_layout.nb_channels,
                                                   out, enc->sample_fmt, 0) < 0)
                return ACD_OUT_OF_MEMORY;
            convertedCapacity = out;
        }
        // The input is interleaved, so one plane carries every channel.
        const uint8_t* inPlanes[1] = {in};
        const int made = swr_convert(swr, converted, out, in ? inPlanes : nullptr, inSamples);
        if (made < 0)
            return ACD_ENCODER_ERROR;
        if (made > 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted), made) < made)
            return ACD_OUT_OF_MEMORY;
        return ACD_OK;
    }
};

// For example, block_align 1024 with 2041 samples per block at 44100 Hz gives 1024*8*44100/2041 =
// 177004 bits per second, worked out in 64 bits.
void FillBlockCodecBitRate(AVCodecContext* enc) {
    if (enc->bit_rate == 0 && enc->block_align > 0 && enc->frame_size > 0)
        enc->bit_rate =
            static_cast<int64_t>(enc->block_align) * 8 * enc->sample_rate / enc->frame_size;
}

AvAudioEncoder::AvAudioEncoder() = default;
AvAudioEncoder::~AvAudioEncoder() = default;

AVCodecContext* AvAudioEncoder::Context() const {
    return s_ ? s_->enc : nullptr;
}

int AvAudioEncoder::Open(const AVCodec* codec, const AvAudioSettings& settings) {
    // Replaces any earlier state first. A failed Open therefore leaves s_ set with a null fifo,
    // which Write and Flush refuse.
    s_ = std::make_unique<State>();
    State& s = *s_;
    if (!codec)
        return ACD_ENCODER_ERROR;
    s.channelPick = settings.channelPick;
    s.enc = avcodec_alloc_context3(codec);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.enc || !s.frame || !s.packet)
        return ACD_OUT_OF_MEMORY;
    s.enc->sample_rate = settings.sampleRate;
    s.enc->sample_fmt = pickSampleFormat(codec);
    av_channel_layout_default(&s.enc->ch_layout, settings.channels);
    s.enc->bit_rate = settings.bitRate;
    s.enc->block_align = settings.blockAlign;
    s.enc->time_base = AVRational{1, settings.sampleRate};
    if (settings.globalHeader)
        s.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The same input always gives the same bytes.
    s.enc->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(s.enc, codec, nullptr) < 0)
        return ACD_ENCODER_ERROR;
    FillBlockCodecBitRate(s.enc);
    const bool variable = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    // A fixed-size codec with frame_size 1152 gets 1152-sample frames. A variable-size codec, or
    // one with frame_size 0, gets 4096-sample frames and may end on a short one.
    s.frameSamples = (s.enc->frame_size > 0 && !variable) ? s.enc->frame_size : kPlainFrameSamples;
    s.smallLastFrame =
        variable || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) || s.enc->frame_size <= 0;

    AVChannelLayout inLayout;
    // The resampler input is always 16-bit at 44100 Hz: two channels, or one when Write extracts a
    // single channel.
    av_channel_layout_default(&inLayout, settings.channelPick < 0 ? 2 : 1);
    const int swrRc =
        swr_alloc_set_opts2(&s.swr, &s.enc->ch_layout, s.enc->sample_fmt, s.enc->sample_rate,
                            &inLayout, AV_SAMPLE_FMT_S16, 44100, 0, nullptr);
    if (swrRc < 0 || swr_init(s.swr) < 0)
        return ACD_ENCODER_ERROR;
    s.fifo = av_audio_fifo_alloc(s.enc->sample_fmt, s.enc->ch_layout.nb_channels, s.frameSamples);
    return s.fifo ? ACD_OK : ACD_OUT_OF_MEMORY;
}

int AvAudioEncoder::Write(const int16_t* frames, size_t frameCount, const PacketSink& sink) {
    if (!s_ || !s_->fifo)
        return ACD_INVALID_PARAMETERS;
    State& s = *s_;
    // Bounded steps keep the conversion buffers small whatever the caller hands over.
    constexpr size_t kStep = 16384;
    for (size_t done = 0; done < frameCount;) {
        const size_t n = std::min(kStep, frameCount - done);
        // frameCount counts stereo pairs, so the offset is doubled to reach int16 samples.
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
        if (int rc = s.encodeWholeFrames(sink); rc != ACD_OK)
            return rc;
        done += n;
    }
    return ACD_OK;
}

// The order matters. Samples held in the resampler must reach the FIFO before the partial frame is
// encoded, and that frame must go before the null frame that starts draining.
int AvAudioEncoder::Flush(const PacketSink& sink) {
    if (!s_ || !s_->fifo)
        return ACD_INVALID_PARAMETERS;
    State& s = *s_;
    if (int rc = s.convert(nullptr, 0); rc != ACD_OK)
        return rc;
    if (int rc = s.encodeWholeFrames(sink); rc != ACD_OK)
        return rc;
    if (const int left = av_audio_fifo_size(s.fifo); left > 0)
        if (int rc = s.encodeFrame(s.smallLastFrame ? left : s.frameSamples, sink); rc != ACD_OK)
            return rc;
    if (avcodec_send_frame(s.enc, nullptr) < 0)
        return ACD_ENCODER_ERROR;
    return s.drain(sink);
}

} // namespace vx
