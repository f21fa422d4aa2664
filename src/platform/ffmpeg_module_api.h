#pragma once
// The FFmpeg module: everything the program and the plug-ins do with libavcodec and
// libavformat, in a run-time library of our own behind one table of C entry points. Only
// what encodes or decodes through FFmpeg loads it (platform/ffmpeg_module.h); the program
// itself never links FFmpeg. Result codes are AcdResult values (0 is success).

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VX_FFMPEG_MODULE_NAME "vexcord_ffmpeg.so"
// The one exported symbol: a VxFfmpegApiFn.
#define VX_FFMPEG_API_ENTRY "VxFfmpegModuleApi"
// Raised whenever the table changes; the module and its users must agree exactly.
#define VX_FFMPEG_API_VERSION 2

// A libavcodec encoder fed with 16-bit stereo 44.1 kHz frames that hands out packets.
typedef struct VxAvEncoder VxAvEncoder;
// An encoder whose packets go into a libavformat container file.
typedef struct VxAvWriter VxAvWriter;
// An input file opened by name, not yet read.
typedef struct VxAvInput VxAvInput;
// The best audio stream of an input file, decoded to 16-bit stereo 44.1 kHz frames.
typedef struct VxAvDecoder VxAvDecoder;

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

    // Version 2: decoding. Each kind of input is known by its extension (".mp3", "FLAC",
    // with or without the dot): the extension, never the contents, picks the demuxer. The
    // file is only ever read through its descriptor, so a name such as "http:x.mp3" is a
    // plain file. Failures write a reason into error (errorSize bytes, may be 0).

    // Opens the file: fails at once for a missing file, a FIFO, a device, a folder or an
    // unknown extension. *input stays null on failure.
    int32_t (*InputOpen)(const char* path, const char* extension, VxAvInput** input, char* error,
                         size_t errorSize);
    void (*InputClose)(VxAvInput* input);
    // Takes input (also on failure) and opens its demuxer and the decoder of its best audio
    // stream. *decoder stays null on failure.
    int32_t (*DecoderOpen)(VxAvInput* input, VxAvDecoder** decoder, char* error, size_t errorSize);
    // Up to maxFrames interleaved frames; *got is 0 only at the end. A nonzero result is a
    // decoding error: *got frames came before it, and every later call fails too.
    int32_t (*DecoderRead)(VxAvDecoder* decoder, int16_t* frames, size_t maxFrames, size_t* got);
    // Percent of the file decoded: never decreasing, 100 once the last frame is out.
    double (*DecoderProgress)(const VxAvDecoder* decoder);
    // Why DecoderRead failed; empty before that.
    const char* (*DecoderErrorText)(const VxAvDecoder* decoder);
    void (*DecoderClose)(VxAvDecoder* decoder);
    // Calls each with every (key, value) of the container's and the audio stream's tags,
    // keys in lower case as FFmpeg names them ("title", "track", "album_artist" ...).
    int32_t (*ReadMetadata)(const char* path, const char* extension,
                            void (*each)(void* context, const char* key, const char* value),
                            void* context, char* error, size_t errorSize);
} VxFfmpegApi;

typedef const VxFfmpegApi* (*VxFfmpegApiFn)(void);

#ifdef __cplusplus
} // extern "C"
#endif
