#pragma once
// The FFmpeg module: everything the program and the plug-ins do with libavcodec and
// libavformat, in a run-time library of our own behind one table of C entry points. Only
// what encodes through FFmpeg loads it (platform/ffmpeg_module.h); the program itself
// never links FFmpeg. Result codes are AcdResult values (0 is success).

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VX_FFMPEG_MODULE_NAME "vexcord_ffmpeg.so"
// The one exported symbol: a VxFfmpegApiFn.
#define VX_FFMPEG_API_ENTRY "VxFfmpegModuleApi"
#define VX_FFMPEG_API_VERSION 1

// A libavcodec encoder fed with 16-bit stereo 44.1 kHz frames that hands out packets.
typedef struct VxAvEncoder VxAvEncoder;
// An encoder whose packets go into a libavformat container file.
typedef struct VxAvWriter VxAvWriter;

typedef struct VxAvAudioSettings {
    int64_t bitRate; // 0 for codecs whose rate follows from the layout
    int32_t sampleRate;
    int32_t channels;
    int32_t channelPick; // -1: both channels; 0 or 1: only the left or right one, as mono
} VxAvAudioSettings;

typedef struct VxAvTarget {
    const char* container; // muxer name
    const char* codec;     // encoder name
    VxAvAudioSettings audio;
} VxAvTarget;

// Takes one packet; returns a result code, and anything but 0 stops the encoder.
typedef int32_t (*VxAvPacketSink)(void* context, const uint8_t* data, size_t size);

// One set-up of a system codec that opened, with the wave format record (WAVEFORMATEX and
// its extra bytes) that a WAV file of it carries. Valid during the callback only.
typedef struct VxAvSystemFormat {
    int32_t codecId;
    const char* codecName; // the long name when there is one
    int32_t plain;         // PCM or ADPCM: no bit rate to choose
    int32_t sampleRate;
    int32_t channels;
    int64_t bitRate; // as asked; 0 for plain codecs
    const uint8_t* record;
    uint32_t recordSize;
} VxAvSystemFormat;

typedef struct VxFfmpegApi {
    uint32_t version; // VX_FFMPEG_API_VERSION

    // Every encoder name this libavcodec has, and the file libavcodec was loaded from.
    void (*ListEncoders)(void (*each)(void* context, const char* name), void* context);
    const char* (*EncoderLibraryPath)(void);

    // The codec a RIFF format tag stands for (PCM and float tags by their sample width) when
    // this libavcodec can encode it, else 0; *plain as in VxAvSystemFormat.
    int32_t (*CodecForWaveTag)(uint16_t tag, uint16_t bitsPerSample, int32_t* plain);
    // Tries every audio encoder with a RIFF tag at the rates, layouts and bit rates the
    // chooser offers and reports each set-up that opens. Takes a moment.
    void (*EnumerateSystemFormats)(void (*each)(void* context, const VxAvSystemFormat* format),
                                   void* context);

    // *encoder stays null when opening fails.
    int32_t (*EncoderOpen)(int32_t codecId, const VxAvAudioSettings* settings,
                           VxAvEncoder** encoder);
    int32_t (*EncoderWrite)(VxAvEncoder* encoder, const int16_t* frames, size_t frameCount,
                            VxAvPacketSink sink, void* context);
    // Sends the rest and drains the encoder.
    int32_t (*EncoderFlush)(VxAvEncoder* encoder, VxAvPacketSink sink, void* context);
    void (*EncoderClose)(VxAvEncoder* encoder);

    // Creates the file at path. metadata: key, value, key, value, ..., NULL (may be NULL);
    // leading bytes (an ID3v2 block) go in front of the container's header. *writer stays
    // null when opening fails.
    int32_t (*WriterOpen)(const VxAvTarget* target, const char* path, const char* const* metadata,
                          const uint8_t* leading, size_t leadingSize, VxAvWriter** writer);
    int32_t (*WriterWrite)(VxAvWriter* writer, const int16_t* frames, size_t frameCount);
    // Flushes the encoder, writes the trailer and closes the file.
    int32_t (*WriterFinish)(VxAvWriter* writer);
    // Closes (without completing the container when not finished) and frees.
    void (*WriterClose)(VxAvWriter* writer);
} VxFfmpegApi;

typedef const VxFfmpegApi* (*VxFfmpegApiFn)(void);

#ifdef __cplusplus
} // extern "C"
#endif
