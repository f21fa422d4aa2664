#include "av_file_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "av_input.h"
#include "encode/acd_abi.h"

namespace vx {
namespace {

constexpr int kOutRate = 44100;
// Packets in a row that fail to decode before the file counts as broken. A damaged spot
// costs a few packets; a file of garbage must not be walked to its end packet by packet.
constexpr int kMaxConsecutiveErrors = 16;
// Bounds on what a stream may claim: swr takes at most 64 channels, and a frame must not
// turn into more than this many output frames (64 MiB) in one step.
constexpr int kMaxChannels = 64;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;
constexpr int kMaxOutputFrames = 16 * 1024 * 1024;

// The converter's input side; a change mid-stream (a chained Ogg file) needs a new one.
struct SwrInput {
    AVChannelLayout layout{};
    int format = -1;
    int rate = 0;

    bool operator==(const SwrInput& o) const {
        return format == o.format && rate == o.rate &&
               av_channel_layout_compare(&layout, &o.layout) == 0;
    }
};

} // namespace

struct AvFileDecoder::State {
    AvInput input;
    int stream = -1;
    AVCodecContext* dec = nullptr;
    SwrContext* swr = nullptr;
    SwrInput swrInput;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    std::vector<int16_t> pending; // converted, not yet handed out
    size_t pendingAt = 0;         // samples of pending already handed out
    bool demuxed = false;         // the demuxer is at the end and the decoder drained
    bool done = false;            // swr flushed too: nothing more will come
    uint64_t framesOut = 0;       // 44.1 kHz stereo frames made so far
    int failure = ACD_OK;
    std::string error;
    int consecutiveErrors = 0;
    double progress = 0;

    ~State() {
        swr_free(&swr);
        avcodec_free_context(&dec);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_channel_layout_uninit(&swrInput.layout);
    }

    size_t available() const { return pending.size() - pendingAt; }

    int fail(int code, const std::string& why) {
        failure = code;
        error = why;
        return code;
    }

    void noteProgress() {
        const int64_t size = input.FileSize();
        if (size <= 0)
            return;
        const int64_t at =
            packet->pos >= 0 ? packet->pos + packet->size : avio_tell(input.Format()->pb);
        // 100 is kept for the end; a position past the size (a growing file) stays below.
        const double p = std::min(99.99, 100.0 * static_cast<double>(at) / size);
        progress = std::max(progress, p);
    }

    int openDecoder(std::string* why) {
        AVFormatContext* fmt = input.Format();
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream == AVERROR_DECODER_NOT_FOUND) {
            *why = "this FFmpeg has no decoder for the file's audio";
            return ACD_SOURCE_OPEN_ERROR;
        }
        if (stream < 0 || !codec) {
            *why = "the file holds no audio stream";
            return ACD_SOURCE_OPEN_ERROR;
        }
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            if (static_cast<int>(i) != stream)
                fmt->streams[i]->discard = AVDISCARD_ALL;
        dec = avcodec_alloc_context3(codec);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!dec || !packet || !frame)
            return ACD_OUT_OF_MEMORY;
        const AVStream* st = fmt->streams[stream];
        if (avcodec_parameters_to_context(dec, st->codecpar) < 0)
            return ACD_OUT_OF_MEMORY;
        dec->pkt_timebase = st->time_base;
        dec->thread_count = 1; // this runs on a decoding thread of its own already
        if (const int rc = avcodec_open2(dec, codec, nullptr); rc < 0) {
            *why = std::string("the ") + codec->name +
                   " decoder refuses the stream: " + AvErrorText(rc);
            return ACD_SOURCE_OPEN_ERROR;
        }
        return ACD_OK;
    }

    // Converts whatever swr gives for in (null with count 0: flush) onto pending.
    int convert(const uint8_t** in, int count) {
        const int room = swr_get_out_samples(swr, count);
        if (room < 0)
            return fail(ACD_SOURCE_READ_ERROR, "the converter failed: " + AvErrorText(room));
        if (room > kMaxOutputFrames)
            return fail(ACD_SOURCE_READ_ERROR, "a decoded frame is too long");
        if (pendingAt == pending.size()) {
            pending.clear();
            pendingAt = 0;
        }
        const size_t old = pending.size();
        pending.resize(old + static_cast<size_t>(room) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pending.data() + old)};
        const int made = swr_convert(swr, out, room, in, count);
        if (made < 0) {
            pending.resize(old);
            return fail(ACD_SOURCE_READ_ERROR, "the converter failed: " + AvErrorText(made));
        }
        pending.resize(old + static_cast<size_t>(made) * 2);
        framesOut += static_cast<uint64_t>(made);
        return ACD_OK;
    }

    // A stream whose header states its length (a FLAC's STREAMINFO, a WAV's data size) and
    // that ends well before it is cut short or damaged: an error, not a shorter song.
    int checkWhole() {
        const AVFormatContext* fmt = input.Format();
        const AVStream* st = fmt->streams[stream];
        if (fmt->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE || st->duration <= 0 ||
            st->time_base.den == 0)
            return ACD_OK;
        const double stated = double(st->duration) * av_q2d(st->time_base);
        const double decoded = double(framesOut) / kOutRate;
        if (decoded >= stated - std::max(1.0, stated * 0.02))
            return ACD_OK;
        return fail(ACD_SOURCE_READ_ERROR, "the audio ends at " + clock(decoded) + " of " +
                                               clock(stated) +
                                               ": the file is cut short or damaged");
    }

    static std::string clock(double seconds) {
        const long tenths = std::lround(seconds * 10);
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60,
                      tenths % 10);
        return text;
    }

    int flushConverter() {
        if (!swr)
            return ACD_OK;
        for (;;) {
            const size_t before = pending.size();
            if (const int rc = convert(nullptr, 0); rc != ACD_OK)
                return rc;
            if (pending.size() == before)
                return ACD_OK;
        }
    }

    int setUpConverter(const AVFrame* f) {
        SwrInput wanted;
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&wanted.layout, f->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&wanted.layout, &f->ch_layout) < 0)
            return fail(ACD_OUT_OF_MEMORY, "out of memory");
        wanted.format = f->format;
        wanted.rate = f->sample_rate;
        if (swr && wanted == swrInput) {
            av_channel_layout_uninit(&wanted.layout);
            return ACD_OK;
        }
        const int channels = wanted.layout.nb_channels;
        if (channels < 1 || channels > kMaxChannels || wanted.rate < kMinRate ||
            wanted.rate > kMaxRate) {
            av_channel_layout_uninit(&wanted.layout);
            return fail(ACD_SOURCE_READ_ERROR,
                        std::to_string(channels) + " channels at " + std::to_string(wanted.rate) +
                            " Hz is out of bounds (1 to " + std::to_string(kMaxChannels) +
                            " channels, " + std::to_string(kMinRate) + " to " +
                            std::to_string(kMaxRate) + " Hz)");
        }
        // What the old set-up still holds belongs before the new audio.
        if (const int rc = flushConverter(); rc != ACD_OK) {
            av_channel_layout_uninit(&wanted.layout);
            return rc;
        }
        swr_free(&swr);
        av_channel_layout_uninit(&swrInput.layout);
        swrInput = wanted; // takes over the layout
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        int rc = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &swrInput.layout,
                                     static_cast<AVSampleFormat>(swrInput.format), swrInput.rate, 0,
                                     nullptr);
        if (rc >= 0 && channels == 1) {
            const double both[2] = {1.0, 1.0}; // the full level on each side
            rc = swr_set_matrix(swr, both, 1);
        }
        if (rc >= 0)
            rc = swr_init(swr);
        if (rc < 0)
            return fail(ACD_SOURCE_READ_ERROR, "cannot convert the stream: " + AvErrorText(rc));
        return ACD_OK;
    }

    // Takes every frame the decoder has ready.
    int receive() {
        for (;;) {
            const int rc = avcodec_receive_frame(dec, frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return ACD_OK;
            if (rc < 0)
                return decodeError(rc);
            consecutiveErrors = 0;
            int result = ACD_OK;
            if (frame->nb_samples > 0) {
                result = setUpConverter(frame);
                if (result == ACD_OK)
                    result = convert(const_cast<const uint8_t**>(frame->extended_data),
                                     frame->nb_samples);
            }
            av_frame_unref(frame);
            if (result != ACD_OK)
                return result;
        }
    }

    // A damaged packet is skipped, as the ffmpeg program does, but not too many in a row.
    int decodeError(int rc) {
        if (rc == AVERROR(ENOMEM))
            return fail(ACD_OUT_OF_MEMORY, "out of memory");
        if (++consecutiveErrors > kMaxConsecutiveErrors)
            return fail(ACD_SOURCE_READ_ERROR, "the audio does not decode: " + AvErrorText(rc));
        return ACD_OK;
    }

    // One step: a packet read and decoded, or the end reached. Adds to pending or sets done.
    int step() {
        if (demuxed) {
            if (const int rc = flushConverter(); rc != ACD_OK)
                return rc;
            if (const int rc = checkWhole(); rc != ACD_OK)
                return rc;
            done = true;
            return ACD_OK;
        }
        const int rc = av_read_frame(input.Format(), packet);
        if (rc == AVERROR_EOF) {
            demuxed = true;
            avcodec_send_packet(dec, nullptr);
            return receive();
        }
        if (rc < 0)
            return fail(ACD_SOURCE_READ_ERROR, "the file cannot be read on: " + AvErrorText(rc));
        noteProgress();
        int result = ACD_OK;
        if (packet->stream_index == stream) {
            const int sent = avcodec_send_packet(dec, packet);
            result = sent < 0 ? decodeError(sent) : receive();
        }
        av_packet_unref(packet);
        return result;
    }
};

AvFileDecoder::AvFileDecoder() = default;
AvFileDecoder::~AvFileDecoder() = default;

int AvFileDecoder::Open(InputFd fd, const std::string& extension, std::string* error) {
    s_ = std::make_unique<State>();
    std::string why;
    int rc = s_->input.Open(std::move(fd), extension, &why) ? s_->openDecoder(&why)
                                                            : ACD_SOURCE_OPEN_ERROR;
    if (rc == ACD_OUT_OF_MEMORY && why.empty())
        why = "out of memory";
    if (rc != ACD_OK) {
        s_->fail(rc, why);
        if (error)
            *error = why;
    }
    return rc;
}

int AvFileDecoder::Read(int16_t* frames, size_t maxFrames, size_t* got) {
    *got = 0;
    if (!s_)
        return ACD_INVALID_PARAMETERS;
    State& s = *s_;
    if (s.failure != ACD_OK)
        return s.failure;
    while (*got < maxFrames) {
        if (const size_t have = s.available() / 2) {
            const size_t take = std::min(have, maxFrames - *got);
            std::memcpy(frames + *got * 2, s.pending.data() + s.pendingAt, take * 4);
            s.pendingAt += take * 2;
            *got += take;
            continue;
        }
        if (s.done)
            return ACD_OK;
        if (const int rc = s.step(); rc != ACD_OK)
            return rc;
    }
    // Decode ahead until more is known, so Progress() reaches 100 with the last frame.
    // An error found on the way is reported by the next call, after these frames.
    while (s.available() == 0 && !s.done)
        if (s.step() != ACD_OK)
            break;
    return ACD_OK;
}

double AvFileDecoder::Progress() const {
    if (!s_)
        return 0;
    return s_->done && s_->available() == 0 ? 100.0 : s_->progress;
}

const std::string& AvFileDecoder::ErrorText() const {
    static const std::string none;
    return s_ ? s_->error : none;
}

} // namespace vx
