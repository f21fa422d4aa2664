#pragma once
// What crosses the boundary between the program and an encoder plug-in: the description
// records a plug-in returns from Initialize and the signatures of its entry points.
// Records are packed, little-endian, with pointers of the native width. Text is UTF-8.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The output-name buffer handed to DeinitCompress holds at least this many bytes.
#define ACD_OUTPUT_NAME_SIZE 4096

#define ACD_TEXT_SIZE 256

#pragma pack(push, 1)

typedef struct FileFormatInfo {
    uint32_t reserved;
    char extension[ACD_TEXT_SIZE]; // with its dot, e.g. ".mp3"; empty for no file
    uint8_t tagging;               // nonzero: tagging is offered for this output
} FileFormatInfo;

typedef struct SubformatInfo {
    char name[ACD_TEXT_SIZE];
    uint32_t fileFormatCount;
    FileFormatInfo* fileFormats;
} SubformatInfo;

typedef struct FormatInfo {
    char reserved[ACD_TEXT_SIZE];
    uint32_t subformatCount;
    SubformatInfo* subformats;
} FormatInfo;

typedef struct EncoderInfo {
    char name[ACD_TEXT_SIZE];
    uint32_t reserved;
    FormatInfo* format; // only the first format is used
} EncoderInfo;

#pragma pack(pop)

// Result codes of every encoder operation.
enum AcdResult {
    ACD_OK = 0,
    ACD_INVALID_PARAMETERS = 1,
    ACD_FILE_CREATION_ERROR = 2,
    ACD_WRITE_ERROR = 3,
    ACD_ENCODER_ERROR = 4,
    ACD_OUT_OF_MEMORY = 5,
    ACD_SOURCE_OPEN_ERROR = 6,
    ACD_SOURCE_READ_ERROR = 7,
    ACD_MOVE_ERROR = 8,
    ACD_CANCELLED = 9
};

typedef uint8_t (*AcdInitializeFn)(EncoderInfo** info);
typedef int32_t (*AcdInitCompressFn)(const char* basePath, int32_t format, int32_t subformat,
                                     int32_t fileFormat, void** handle);
typedef int32_t (*AcdInitCompress2Fn)(const char* basePath, int32_t format, int32_t subformat,
                                      int32_t fileFormat, const uint8_t* tagBlock,
                                      uint32_t tagLength, void** handle);
typedef int32_t (*AcdInitCompress3Fn)(const char* basePath, int32_t format, int32_t subformat,
                                      int32_t fileFormat, const char* title, int32_t track,
                                      const char* artist, const char* album, const char* year,
                                      const char* genre, const char* comment, const char* copyright,
                                      const char* url, const char* encodedBy, void** handle);
// Optional: InitCompress3 with further tags, as key/value pairs ("ISRC", "BARCODE") that the
// plug-in writes where its format has a place for them.
typedef int32_t (*AcdInitCompress4Fn)(const char* basePath, int32_t format, int32_t subformat,
                                      int32_t fileFormat, const char* title, int32_t track,
                                      const char* artist, const char* album, const char* year,
                                      const char* genre, const char* comment, const char* copyright,
                                      const char* url, const char* encodedBy,
                                      const char* const* extraKeys,
                                      const char* const* extraValues, uint32_t extraCount,
                                      void** handle);
typedef int32_t (*AcdCompressFn)(const void* pcm, uint32_t byteCount, void* handle);
typedef int32_t (*AcdDeinitCompressFn)(int32_t finish, char* outputName, void* handle);
typedef void (*AcdConfigureFn)(void);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(FileFormatInfo) == 261);
static_assert(sizeof(SubformatInfo) == 260 + sizeof(void*));
static_assert(sizeof(FormatInfo) == 260 + sizeof(void*));
static_assert(sizeof(EncoderInfo) == 260 + sizeof(void*));
#endif
