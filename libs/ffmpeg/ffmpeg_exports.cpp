// The module's entry table over the encoder, the container writer, the system codecs and
// the input decoder.

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <new>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

#include "av_audio_encoder.h"
#include "av_file_decoder.h"
#include "container_writer.h"
#include "encode/acd_abi.h"
#include "input_file.h"
#include "input_formats.h"
#include "metadata_listing.h"
#include "platform/ffmpeg_module_api.h"
#include "system_formats.h"

// The C handles the table gives out are these structs, each holding one object. The matching close
// entry deletes the handle.
struct VxAvEncoder {
    vx::AvAudioEncoder encoder;
};

struct VxAvWriter {
    vx::ContainerWriter writer;
};

struct VxAvInput {
    vx::InputFd fd;
    std::string extension;
};

struct VxAvDecoder {
    vx::AvFileDecoder decoder;
};

namespace {

// Exceptions must not cross the C boundary.
template <typename Fn> int32_t guarded(Fn&& fn) {
    // A bad_alloc becomes ACD_OUT_OF_MEMORY and any other exception becomes ACD_ENCODER_ERROR, so
    // callers only ever see result codes.
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return ACD_OUT_OF_MEMORY;
    } catch (...) {
        return ACD_ENCODER_ERROR;
    }
}

// Adapts a C callback and its context into a PacketSink. The callback gets the packet's bytes, and
// its int result is handed back to the encoder.
vx::AvAudioEncoder::PacketSink sinkOf(VxAvPacketSink sink, void* context) {
    return [sink, context](AVPacket* p) {
        return sink(context, p->data, static_cast<size_t>(p->size));
    };
}

// Reports the name of every encoder in the build, audio or not.
void listEncoders(void (*each)(void* context, const char* name), void* context) {
    void* it = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&it))
        if (av_codec_is_encoder(codec))
            each(context, codec->name);
}

// Finds the shared object that holds libavcodec by calling dladdr on one of its functions. The
// path is worked out once and kept in a static, so the returned pointer stays valid. It is an
// empty string when dladdr finds nothing.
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

// *out is cleared before any work, so a failed open leaves the caller without a handle. The handle
// is released only on ACD_OK; otherwise the unique_ptr deletes it.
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
        // avcodec_find_encoder gives null when no encoder has the id, and that null goes to Open
        // unchanged.
        const int rc = e->encoder.Open(avcodec_find_encoder(static_cast<AVCodecID>(codecId)), s);
        if (rc == ACD_OK)
            *out = e.release();
        return rc;
    });
}

int32_t encoderWrite(VxAvEncoder* e, const int16_t* frames, size_t count, VxAvPacketSink sink,
                     void* context) {
    // A null frames pointer is accepted only when count is 0.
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
    // leading may be null only when leadingSize is 0, because a vector is built from the range
    // [leading, leading + leadingSize).
    if (!out || !target || !target->container || !target->codec || !path ||
        (!leading && leadingSize))
        return ACD_INVALID_PARAMETERS;
    *out = nullptr;
    return guarded([&] {
        std::map<std::string, std::string> tags;
        // metadata is a flat array of key, value pointers that ends at the first null key or
        // value. A null array means no tags, and a repeated key keeps its last value. Example:
        // {"title","A","artist","B",nullptr} gives two tags.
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

// Copies at most errorSize - 1 bytes and always terminates the text. With errorSize 10, a
// 15-character text keeps its first 9 characters.
void copyError(const std::string& text, char* error, size_t errorSize) {
    if (!error || errorSize == 0)
        return;
    const size_t n = std::min(text.size(), errorSize - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
}

// Opens the file for one of the known kinds; the shared first step of decoding and of
// reading tags.
int32_t openInput(const char* path, const char* extension, vx::InputFd* fd, char* error,
                  size_t errorSize) {
    // Clears the caller's buffer first, so a call that succeeds leaves an empty text.
    copyError("", error, errorSize);
    // The extension is checked before the path is touched, so an unknown kind fails without
    // opening anything.
    if (!vx::DemuxerForExtension(extension)) {
        copyError(std::string("no decoder for files of the extension \"") + extension + "\"", error,
                  errorSize);
        return ACD_SOURCE_OPEN_ERROR;
    }
    std::string why;
    *fd = vx::OpenInputFile(path, &why);
    if (!fd->IsOpen()) {
        copyError(why, error, errorSize);
        return ACD_SOURCE_OPEN_ERROR;
    }
    return ACD_OK;
}

int32_t inputOpen(const char* path, const char* extension, VxAvInput** out, char* error,
                  size_t errorSize) {
    if (!out || !path || !extension)
        return ACD_INVALID_PARAMETERS;
    *out = nullptr;
    return guarded([&]() -> int32_t {
        auto input = std::make_unique<VxAvInput>();
        const int32_t rc = openInput(path, extension, &input->fd, error, errorSize);
        if (rc != ACD_OK)
            return rc;
        input->extension = extension;
        *out = input.release();
        return ACD_OK;
    });
}

void inputClose(VxAvInput* input) {
    delete input;
}

int32_t decoderOpen(VxAvInput* in, VxAvDecoder** out, char* error, size_t errorSize) {
    // Ownership of in is taken at once, so the input is freed on every return, the parameter
    // errors included. The caller must not pass it to inputClose afterwards.
    std::unique_ptr<VxAvInput> input(in);
    if (!out || !input)
        return ACD_INVALID_PARAMETERS;
    *out = nullptr;
    copyError("", error, errorSize);
    return guarded([&]() -> int32_t {
        auto d = std::make_unique<VxAvDecoder>();
        std::string why;
        // The descriptor moves into the decoder, so the input freed afterwards has nothing left to
        // close.
        const int rc = d->decoder.Open(std::move(input->fd), input->extension, &why);
        if (rc != ACD_OK) {
            copyError(why, error, errorSize);
            return rc;
        }
        *out = d.release();
        return ACD_OK;
    });
}

// *got is zeroed before the other checks, so even a rejected call reports 0 frames.
int32_t decoderRead(VxAvDecoder* d, int16_t* frames, size_t maxFrames, size_t* got) {
    if (!got)
        return ACD_INVALID_PARAMETERS;
    *got = 0;
    if (!d || (!frames && maxFrames))
        return ACD_INVALID_PARAMETERS;
    return guarded([&] { return d->decoder.Read(frames, maxFrames, got); });
}

double decoderProgress(const VxAvDecoder* d) {
    return d ? d->decoder.Progress() : 0.0;
}

const char* decoderErrorText(const VxAvDecoder* d) {
    // The text lives inside the decoder, so the pointer is good no longer than the decoder.
    return d ? d->decoder.ErrorText().c_str() : "";
}

void decoderClose(VxAvDecoder* d) {
    delete d;
}

// Opens its own descriptor, passes each tag to the callback, and copies the reason into error when
// there is one. Nothing is kept after it returns.
int32_t readMetadata(const char* path, const char* extension,
                     void (*each)(void* context, const char* key, const char* value), void* context,
                     char* error, size_t errorSize) {
    if (!path || !extension || !each)
        return ACD_INVALID_PARAMETERS;
    return guarded([&]() -> int32_t {
        vx::InputFd fd;
        if (const int32_t rc = openInput(path, extension, &fd, error, errorSize); rc != ACD_OK)
            return rc;
        std::string why;
        const int rc = vx::ListMetadata(
            std::move(fd), extension,
            [&](const std::string& key, const std::string& value) {
                each(context, key.c_str(), value.c_str());
            },
            &why);
        copyError(why, error, errorSize);
        return rc;
    });
}

// The initializer is positional, so its entries must stay in the same order as the fields of
// VxFfmpegApi, with the version first.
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
                          writerClose,
                          inputOpen,
                          inputClose,
                          decoderOpen,
                          decoderRead,
                          decoderProgress,
                          decoderErrorText,
                          decoderClose,
                          readMetadata};

} // namespace

// The static's initializer runs once, on the first call, even when callers race. So the allocation
// cap is set before anyone can hold the table.
extern "C" __attribute__((visibility("default"))) const VxFfmpegApi* VxFfmpegModuleApi() {
    // A hostile header can ask a demuxer for a gigabyte (TwinVQ does); no audio we decode or
    // encode needs a single block anywhere near this.
    static const bool bounded = (av_max_alloc(vx::kMaxAvAllocation), true);
    (void)bounded;
    return &kApi;
}
