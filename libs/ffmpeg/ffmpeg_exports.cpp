// The module's entry table over the encoder, the container writer and the system codecs.

#include <dlfcn.h>
#include <map>
#include <new>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "av_audio_encoder.h"
#include "container_writer.h"
#include "encode/acd_abi.h"
#include "platform/ffmpeg_module_api.h"
#include "system_formats.h"

struct VxAvEncoder {
    vx::AvAudioEncoder encoder;
};

struct VxAvWriter {
    vx::ContainerWriter writer;
};

namespace {

// Exceptions must not cross the C boundary.
template <typename Fn> int32_t guarded(Fn&& fn) {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return ACD_OUT_OF_MEMORY;
    } catch (...) {
        return ACD_ENCODER_ERROR;
    }
}

vx::AvAudioEncoder::PacketSink sinkOf(VxAvPacketSink sink, void* context) {
    return [sink, context](AVPacket* p) {
        return sink(context, p->data, static_cast<size_t>(p->size));
    };
}

void listEncoders(void (*each)(void* context, const char* name), void* context) {
    void* it = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&it))
        if (av_codec_is_encoder(codec))
            each(context, codec->name);
}

const char* encoderLibraryPath() {
    static const std::string path = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<void*>(&avcodec_find_encoder_by_name), &info) &&
                       info.dli_fname
                   ? std::string(info.dli_fname)
                   : std::string();
    }();
    return path.c_str();
}

int32_t encoderOpen(int32_t codecId, const VxAvAudioSettings* settings, VxAvEncoder** out) {
    if (!out || !settings)
        return ACD_INVALID_PARAMETERS;
    *out = nullptr;
    return guarded([&] {
        auto e = std::make_unique<VxAvEncoder>();
        vx::AvAudioSettings s;
        s.bitRate = settings->bitRate;
        s.sampleRate = settings->sampleRate;
        s.channels = settings->channels;
        s.channelPick = settings->channelPick;
        const int rc = e->encoder.Open(avcodec_find_encoder(static_cast<AVCodecID>(codecId)), s);
        if (rc == ACD_OK)
            *out = e.release();
        return rc;
    });
}

int32_t encoderWrite(VxAvEncoder* e, const int16_t* frames, size_t count, VxAvPacketSink sink,
                     void* context) {
    if (!e || !sink || (!frames && count))
        return ACD_INVALID_PARAMETERS;
    return guarded([&] { return e->encoder.Write(frames, count, sinkOf(sink, context)); });
}

int32_t encoderFlush(VxAvEncoder* e, VxAvPacketSink sink, void* context) {
    if (!e || !sink)
        return ACD_INVALID_PARAMETERS;
    return guarded([&] { return e->encoder.Flush(sinkOf(sink, context)); });
}

void encoderClose(VxAvEncoder* e) {
    delete e;
}

int32_t writerOpen(const VxAvTarget* target, const char* path, const char* const* metadata,
                   const uint8_t* leading, size_t leadingSize, VxAvWriter** out) {
    if (!out || !target || !target->container || !target->codec || !path ||
        (!leading && leadingSize))
        return ACD_INVALID_PARAMETERS;
    *out = nullptr;
    return guarded([&] {
        std::map<std::string, std::string> tags;
        for (const char* const* kv = metadata; kv && kv[0] && kv[1]; kv += 2)
            tags[kv[0]] = kv[1];
        auto w = std::make_unique<VxAvWriter>();
        const int rc = w->writer.Open(path, *target, tags,
                                      std::vector<uint8_t>(leading, leading + leadingSize));
        if (rc == ACD_OK)
            *out = w.release();
        return rc;
    });
}

int32_t writerWrite(VxAvWriter* w, const int16_t* frames, size_t count) {
    if (!w || (!frames && count))
        return ACD_INVALID_PARAMETERS;
    return guarded([&] { return w->writer.Write(frames, count); });
}

int32_t writerFinish(VxAvWriter* w) {
    if (!w)
        return ACD_INVALID_PARAMETERS;
    return guarded([&] { return w->writer.Finish(); });
}

void writerClose(VxAvWriter* w) {
    delete w;
}

const VxFfmpegApi kApi = {VX_FFMPEG_API_VERSION,
                          listEncoders,
                          encoderLibraryPath,
                          vx::CodecForWaveTag,
                          vx::EnumerateSystemFormats,
                          encoderOpen,
                          encoderWrite,
                          encoderFlush,
                          encoderClose,
                          writerOpen,
                          writerWrite,
                          writerFinish,
                          writerClose};

} // namespace

extern "C" __attribute__((visibility("default"))) const VxFfmpegApi* VxFfmpegModuleApi() {
    return &kApi;
}
