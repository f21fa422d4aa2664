#pragma once
// What every encoder plug-in shares: its self-description, the encoder object behind a
// handle, and the C entry points that wrap it (VX_ACD_PLUGIN below).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "encode/acd_abi.h"

namespace vx::plugin {

struct FileFormatSpec {
    std::string extension; // with its dot
    bool tagging = true;
};

struct SubformatSpec {
    std::string name;
    std::vector<FileFormatSpec> fileFormats;
};

// The ten tag values of InitCompress3.
struct TagFields {
    std::string title;
    int32_t track = 0;
    std::string artist, album, year, genre, comment, copyright, url, encodedBy;
    // InitCompress4's further tags ("ISRC", "BARCODE"), in the order given.
    std::vector<std::pair<std::string, std::string>> extra;
};

struct OpenRequest {
    std::string outputPath; // base path + the chosen file format's extension
    int subformat = 0;
    int fileFormat = 0;
    const TagFields* fields = nullptr;              // InitCompress3
    const std::vector<uint8_t>* tagBlock = nullptr; // InitCompress2: a ready ID3v2 tag
};

// One output being encoded. The glue hands it whole 16-bit stereo 44.1 kHz frames only.
class Encoder {
public:
    virtual ~Encoder() = default;
    // Creates the output. A failure leaves nothing behind.
    virtual int Open(const OpenRequest& request) = 0;
    virtual int Encode(const int16_t* frames, size_t frameCount) = 0;
    // Completes the output under its final name.
    virtual int Finish() = 0;
    // Removes whatever was written.
    virtual void Abandon() = 0;
    // The name of the file written (the first one when there are several); may be empty.
    virtual std::string OutputName() const = 0;
};

struct PluginDefinition {
    const char* name;
    std::function<std::vector<SubformatSpec>()> subformats;
    std::function<std::unique_ptr<Encoder>(int subformat)> create;
    std::function<bool()> usable; // when set, Initialize fails while this says no
};

namespace glue {
uint8_t Initialize(const PluginDefinition& def, EncoderInfo** info);
int32_t InitCompress(const PluginDefinition& def, const char* base, int32_t format,
                     int32_t subformat, int32_t fileFormat, const std::vector<uint8_t>* block,
                     const TagFields* fields, void** handle);
int32_t Compress(const void* pcm, uint32_t byteCount, void* handle);
int32_t DeinitCompress(int32_t finish, char* outputName, void* handle);
TagFields Fields(const char* title, int32_t track, const char* artist, const char* album,
                 const char* year, const char* genre, const char* comment, const char* copyright,
                 const char* url, const char* encodedBy);
// The further tags: keys of printable ASCII without '=' (at most 64 bytes), values of at
// most 1024 bytes, at most 32 pairs; false for anything else.
bool AddExtraTags(TagFields& fields, const char* const* keys, const char* const* values,
                  uint32_t count);
} // namespace glue

} // namespace vx::plugin

#define VX_ACD_EXPORT extern "C" __attribute__((visibility("default")))

// The entry points every plug-in exports, over the definition that DEF() returns.
#define VX_ACD_PLUGIN_BASE(DEF)                                                                    \
    VX_ACD_EXPORT uint8_t ACD2_Initialize(EncoderInfo** info) {                                    \
        return vx::plugin::glue::Initialize(DEF(), info);                                          \
    }                                                                                              \
    VX_ACD_EXPORT int32_t ACD2_InitCompress(const char* base, int32_t f, int32_t s, int32_t ff,    \
                                            void** handle) {                                       \
        return vx::plugin::glue::InitCompress(DEF(), base, f, s, ff, nullptr, nullptr, handle);    \
    }                                                                                              \
    VX_ACD_EXPORT int32_t ACD2_Compress(const void* pcm, uint32_t n, void* handle) {               \
        return vx::plugin::glue::Compress(pcm, n, handle);                                         \
    }                                                                                              \
    VX_ACD_EXPORT int32_t ACD2_DeinitCompress(int32_t finish, char* name, void* handle) {          \
        return vx::plugin::glue::DeinitCompress(finish, name, handle);                             \
    }

// Adds InitCompress2: the plug-in writes a ready ID3v2 block into its output.
#define VX_ACD_PLUGIN_TAG_BLOCK(DEF)                                                               \
    VX_ACD_EXPORT int32_t ACD2_InitCompress2(const char* base, int32_t f, int32_t s, int32_t ff,   \
                                             const uint8_t* tag, uint32_t length, void** handle) { \
        if (!tag && length)                                                                        \
            return ACD_INVALID_PARAMETERS;                                                         \
        const std::vector<uint8_t> block(tag, tag + length);                                       \
        return vx::plugin::glue::InitCompress(DEF(), base, f, s, ff, &block, nullptr, handle);     \
    }

// Adds InitCompress3: the plug-in writes the ten values into its own tag format.
#define VX_ACD_PLUGIN_TAG_FIELDS(DEF)                                                              \
    VX_ACD_EXPORT int32_t ACD2_InitCompress3(                                                      \
        const char* base, int32_t f, int32_t s, int32_t ff, const char* title, int32_t track,      \
        const char* artist, const char* album, const char* year, const char* genre,                \
        const char* comment, const char* copyright, const char* url, const char* encodedBy,        \
        void** handle) {                                                                           \
        const vx::plugin::TagFields fields = vx::plugin::glue::Fields(                             \
            title, track, artist, album, year, genre, comment, copyright, url, encodedBy);         \
        return vx::plugin::glue::InitCompress(DEF(), base, f, s, ff, nullptr, &fields, handle);    \
    }                                                                                              \
    VX_ACD_EXPORT int32_t ACD2_InitCompress4(                                                      \
        const char* base, int32_t f, int32_t s, int32_t ff, const char* title, int32_t track,      \
        const char* artist, const char* album, const char* year, const char* genre,                \
        const char* comment, const char* copyright, const char* url, const char* encodedBy,        \
        const char* const* keys, const char* const* values, uint32_t count, void** handle) {       \
        vx::plugin::TagFields fields = vx::plugin::glue::Fields(                                   \
            title, track, artist, album, year, genre, comment, copyright, url, encodedBy);         \
        if (!vx::plugin::glue::AddExtraTags(fields, keys, values, count))                          \
            return ACD_INVALID_PARAMETERS;                                                         \
        return vx::plugin::glue::InitCompress(DEF(), base, f, s, ff, nullptr, &fields, handle);    \
    }
