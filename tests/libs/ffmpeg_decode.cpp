/*
 * Decodes a file's best audio stream with libavformat and libavcodec, converts each decoded frame
 * with libswresample into interleaved signed 16-bit samples at the file's rate or a requested one,
 * reads container and stream tags, and scores a decoded stereo signal against a reference by
 * signal-to-noise ratio after aligning the two. Decoding runs in a fixed order: open the file,
 * probe the streams, open the decoder, set up the resampler, then read, send and drain packets,
 * and finally flush the decoder and then the resampler. The free calls at the end run whether or
 * not setup succeeded.
 */
#include "libs/ffmpeg_decode.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace vx::test {

DecodedAudio DecodeAudioFile(const QString& path, int outRate) {
    DecodedAudio out;
    AVFormatContext* fmt = nullptr;
    const QByteArray name = path.toUtf8();
    if (avformat_open_input(&fmt, name.constData(), nullptr, nullptr) < 0)
        return out;
    AVCodecContext* dec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const AVCodec* codec = nullptr;
    // If probing fails, the index is -1. Otherwise av_find_best_stream returns a negative error
    // when no audio stream exists, and it fills codec when it succeeds.
    const int stream = avformat_find_stream_info(fmt, nullptr) >= 0
                           ? av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0)
                           : -1;
    bool ok = stream >= 0 && codec;
    if (ok) {
        dec = avcodec_alloc_context3(codec);
        ok = dec && avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar) >= 0 &&
             avcodec_open2(dec, codec, nullptr) >= 0;
    }
    if (ok) {
        out.channels = dec->ch_layout.nb_channels;
        // With outRate 0 a 48000 Hz file stays at 48000; with outRate 44100 it is resampled.
        out.sampleRate = outRate ? outRate : dec->sample_rate;
        out.codec = QString::fromLatin1(codec->name);
        const AVStream* st = fmt->streams[stream];
        // The container length is converted into frames at the decoder's rate, not at outRate. For
        // example, duration 10000 in time base 1/1000 gives 441000 at 44100. Without a stated
        // duration it stays -1.
        if (st->duration != AV_NOPTS_VALUE)
            out.containerFrames = static_cast<long>(
                av_rescale_q(st->duration, st->time_base, AVRational{1, dec->sample_rate}));
        // The channel layout is kept. Only the sample format changes, to packed S16, which is why
        // one destination plane is enough, and the rate changes to out.sampleRate.
        ok = swr_alloc_set_opts2(&swr, &dec->ch_layout, AV_SAMPLE_FMT_S16, out.sampleRate,
                                 &dec->ch_layout, dec->sample_fmt, dec->sample_rate, 0,
                                 nullptr) >= 0 &&
             swr_init(swr) >= 0;
    }
    std::vector<int16_t> chunk;
    // Asks the resampler how many output frames the input, together with anything it still holds,
    // can yield, sizes the buffer for that, and appends only the frames actually produced times
    // the channel count. A null frame flushes what the resampler held back.
    auto take = [&](const AVFrame* f) {
        const int room = swr_get_out_samples(swr, f ? f->nb_samples : 0);
        if (room <= 0)
            return;
        chunk.resize(static_cast<size_t>(room) * out.channels);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(chunk.data())};
        const int made =
            swr_convert(swr, dst, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                        f ? f->nb_samples : 0);
        if (made > 0)
            out.samples.insert(out.samples.end(), chunk.begin(),
                               chunk.begin() + static_cast<ptrdiff_t>(made) * out.channels);
    };
    // Drains every frame the decoder has ready. Any negative return, including the one meaning
    // more input is needed, ends the loop.
    auto receive = [&] {
        while (avcodec_receive_frame(dec, frame) >= 0) {
            take(frame);
            av_frame_unref(frame);
        }
    };
    while (ok && av_read_frame(fmt, packet) >= 0) {
        // Packets of other streams, and packets the decoder rejects, are skipped rather than
        // ending the read.
        if (packet->stream_index == stream && avcodec_send_packet(dec, packet) >= 0)
            receive();
        av_packet_unref(packet);
    }
    if (ok) {
        // A null packet puts the decoder into draining mode so it gives up its buffered frames.
        // Only after those are converted is the resampler flushed, so its tail comes last.
        avcodec_send_packet(dec, nullptr);
        receive();
        take(nullptr);
    }
    // ok reflects setup only. A read error in mid-file ends the loop just as end of file does.
    out.ok = ok;
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return out;
}

std::vector<std::pair<QString, QString>> ReadMetadata(const QString& path) {
    std::vector<std::pair<QString, QString>> tags;
    AVFormatContext* fmt = nullptr;
    const QByteArray name = path.toUtf8();
    if (avformat_open_input(&fmt, name.constData(), nullptr, nullptr) < 0)
        return tags;
    // The result is not checked; tags are collected even if probing fails.
    avformat_find_stream_info(fmt, nullptr);
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
    // walks the whole dictionary. Container tags come first, then each stream's, and duplicate
    // keys are kept.
    auto collect = [&](const AVDictionary* d) {
        const AVDictionaryEntry* e = nullptr;
        while ((e = av_dict_get(d, "", e, AV_DICT_IGNORE_SUFFIX)))
            tags.emplace_back(QString::fromUtf8(e->key).toLower(), QString::fromUtf8(e->value));
    };
    collect(fmt->metadata);
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        collect(fmt->streams[i]->metadata);
    avformat_close_input(&fmt);
    return tags;
}

// Only the even indices, the first channel, are used to search for the lag. Each candidate's
// correlation is divided by the decoded window's energy, with 1 added so a silent window does not
// divide by zero.
double AlignedSnr(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded,
                  int maxLag, int* lagOut) {
    const long refFrames = static_cast<long>(reference.size() / 2);
    const long decFrames = static_cast<long>(decoded.size() / 2);
    // The lag: best correlation of a window from the middle of the reference.
    const long window = std::min(8192L, refFrames / 4);
    const long start = refFrames / 2;
    int bestLag = 0;
    double best = -1e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        // Lags that would place the window outside the decoded samples are skipped. If none fits,
        // the lag stays 0.
        if (start + lag < 0 || start + lag + window > decFrames)
            continue;
        double sum = 0, energy = 0;
        for (long i = 0; i < window; ++i) {
            const double y = decoded[(start + lag + i) * 2];
            sum += reference[(start + i) * 2] * y;
            energy += y * y;
        }
        sum /= std::sqrt(energy + 1.0);
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    if (lagOut)
        *lagOut = bestLag;
    // Half a second off both ends: codecs ramp in and out there.
    double signal = 0, noise = 0;
    for (long i = 22050; i < refFrames - 22050; ++i) {
        const long j = i + bestLag;
        // Reference frames whose shifted partner falls outside the decoded samples add neither
        // signal nor noise.
        if (j < 0 || j >= decFrames)
            continue;
        for (int c = 0; c < 2; ++c) {
            const double x = reference[i * 2 + c];
            const double e = x - decoded[j * 2 + c];
            signal += x * x;
            noise += e * e;
        }
    }
    // For example, signal/noise of 1000 gives 30 dB. Noise is also 0 when no frame was compared,
    // as with a reference of one second or less at 44100 Hz.
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

} // namespace vx::test
