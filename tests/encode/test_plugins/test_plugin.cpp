// A small encoder plug-in for the host's tests, built in variants:
//   TP_PREFIX        the entry-point prefix (ACD2_ or ACDPlugIn_)
//   TP_INIT_RESULT   what Initialize returns
//   TP_NO_COMPRESS   leaves Compress out (and exports the ACDPlugIn_ set besides)
//   TP_CONFIGURE     exports Configure, which renames the encoder
// It writes the PCM it receives to <base>.pcm. Subformat 1 fails every Compress with 3;
// subformat 2 is slow (1 ms per Compress) and notes "open NAME" and "close NAME" lines in
// the file TP_LOG names, so tests can see when outputs are encoded at once.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "encode/acd_abi.h"

#define EXPORT extern "C" __attribute__((visibility("default")))
#define JOIN2(a, b) a##b
#define JOIN(a, b) JOIN2(a, b)
#define ENTRY(name) JOIN(TP_PREFIX, name)

namespace {

FileFormatInfo fileFormat{0, ".pcm", 1};
SubformatInfo subformats[3] = {
    {"Plain", 1, &fileFormat}, {"Failing writes", 1, &fileFormat}, {"Slow", 1, &fileFormat}};
FormatInfo format{"", 3, subformats};
EncoderInfo info{TP_NAME, 0, &format};

struct Output {
    FILE* file;
    std::string name;
    int subformat;
};

void note(const char* what, const std::string& name) {
    const char* log = std::getenv("TP_LOG");
    if (!log || !*log)
        return;
    if (FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%s %s\n", what, name.c_str());
        std::fclose(f);
    }
}

int32_t open(const char* base, int32_t, int32_t sub, int32_t ff, void** handle) {
    *handle = nullptr;
    if (sub < 0 || sub > 2 || ff != 0)
        return ACD_INVALID_PARAMETERS;
    const std::string name = std::string(base) + ".pcm";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return ACD_FILE_CREATION_ERROR;
    *handle = new Output{f, name, sub};
    if (sub == 2)
        note("open", name);
    return ACD_OK;
}

} // namespace

EXPORT uint8_t ENTRY(Initialize)(EncoderInfo** out) {
    *out = &info;
    return TP_INIT_RESULT;
}

EXPORT int32_t ENTRY(InitCompress)(const char* base, int32_t f, int32_t s, int32_t ff, void** h) {
    return open(base, f, s, ff, h);
}

EXPORT int32_t ENTRY(InitCompress2)(const char* base, int32_t f, int32_t s, int32_t ff,
                                    const uint8_t* tag, uint32_t length, void** h) {
    const int32_t rc = open(base, f, s, ff, h);
    if (rc == ACD_OK)
        std::fwrite(tag, 1, length, static_cast<Output*>(*h)->file);
    return rc;
}

#ifndef TP_NO_COMPRESS
EXPORT int32_t ENTRY(Compress)(const void* pcm, uint32_t bytes, void* h) {
    auto* out = static_cast<Output*>(h);
    if (!out)
        return ACD_INVALID_PARAMETERS;
    if (out->subformat == 1)
        return ACD_WRITE_ERROR;
    if (out->subformat == 2)
        usleep(1000);
    return std::fwrite(pcm, 1, bytes, out->file) == bytes ? ACD_OK : ACD_WRITE_ERROR;
}
#else
EXPORT uint8_t ACDPlugIn_Initialize(EncoderInfo** out) {
    *out = &info;
    return 1;
}
EXPORT int32_t ACDPlugIn_InitCompress(const char* base, int32_t f, int32_t s, int32_t ff,
                                      void** h) {
    return open(base, f, s, ff, h);
}
EXPORT int32_t ACDPlugIn_Compress(const void*, uint32_t, void*) {
    return ACD_OK;
}
EXPORT int32_t ACDPlugIn_DeinitCompress(int32_t, char*, void*) {
    return ACD_OK;
}
#endif

EXPORT int32_t ENTRY(DeinitCompress)(int32_t finish, char* name, void* h) {
    auto* out = static_cast<Output*>(h);
    if (!out)
        return ACD_INVALID_PARAMETERS;
    std::fclose(out->file);
    if (out->subformat == 2)
        note("close", out->name);
    if (finish) {
        std::snprintf(name, ACD_OUTPUT_NAME_SIZE, "%s", out->name.c_str());
    } else {
        unlink(out->name.c_str());
        name[0] = '\0';
    }
    delete out;
    return ACD_OK;
}

#ifdef TP_CONFIGURE
EXPORT void Configure() {
    std::snprintf(info.name, sizeof info.name, "%s (configured)", TP_NAME);
}
#endif
