// The decoder entry points of the library (convert/decoder_abi.h): each opens the file on
// the caller's thread, so a missing or unreadable file fails at once, and decodes it on a
// thread of its own through the FFmpeg module.

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "decode/decoder_abi.h"
#include "decoding_session.h"
#include "platform/ffmpeg_module.h"
#include "platform/thread_messages.h"
#include "tag_record.h"

namespace {

using namespace vx::plugin;

// Which files an entry takes, and what it decodes others as (null: it refuses them).
struct EntryKinds {
    std::vector<const char*> extensions;
    const char* fallback;
};

const EntryKinds kMpeg{{"mp1", "mp2", "mp3"}, "mp3"};
const EntryKinds kWave{{"wav"}, "wav"};
const EntryKinds kOthers{{"wma", "ogg", "ape", "mp4", "m4a", "aac", "flac", "vqf", "opus", "wv"},
                         nullptr};

// The extension of the name's last component, without the dot.
std::string extensionOf(const char* fileName) {
    const char* base = std::strrchr(fileName, '/');
    base = base ? base + 1 : fileName;
    const char* dot = std::strrchr(base, '.');
    return dot ? std::string(dot + 1) : std::string();
}

std::string decodeAs(const EntryKinds& kinds, const char* fileName) {
    const std::string ext = extensionOf(fileName);
    for (const char* known : kinds.extensions)
        if (strcasecmp(ext.c_str(), known) == 0)
            return known;
    return kinds.fallback ? kinds.fallback : "";
}

int32_t start(const EntryKinds& kinds, const char* fileName, uint32_t threadId, intptr_t userValue,
              uint32_t errorMessage, uint32_t endMessage, uint32_t dataMessage) {
    try {
        if (!fileName || !VxThreadHasQueue(threadId))
            return 0;
        const std::string extension = decodeAs(kinds, fileName);
        if (extension.empty())
            return 0;
        const VxFfmpegApi* api = vx::FfmpegModule();
        if (!api)
            return 0;
        VxAvInput* input = nullptr;
        if (api->InputOpen(fileName, extension.c_str(), &input, nullptr, 0) != 0)
            return 0;
        const DecodeTarget target{threadId, userValue, errorMessage, endMessage, dataMessage};
        return StartDecoding(api, input, fileName, target) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void collectTag(void* context, const char* key, const char* value) {
    static_cast<Metadata*>(context)->emplace_back(key, value);
}

} // namespace

#define VX_DECODER_EXPORT extern "C" __attribute__((visibility("default")))

VX_DECODER_EXPORT int32_t MP3Decode(const char* fileName, uint32_t threadId, intptr_t userValue,
                                    uint32_t errorMessage, uint32_t endMessage,
                                    uint32_t dataMessage) {
    return start(kMpeg, fileName, threadId, userValue, errorMessage, endMessage, dataMessage);
}

// The same decoder: FFmpeg gives the exact length either way.
VX_DECODER_EXPORT int32_t MP3Decode2(const char* fileName, uint32_t threadId, intptr_t userValue,
                                     uint32_t errorMessage, uint32_t endMessage,
                                     uint32_t dataMessage) {
    return start(kMpeg, fileName, threadId, userValue, errorMessage, endMessage, dataMessage);
}

VX_DECODER_EXPORT int32_t WaveDecode(const char* fileName, uint32_t threadId, intptr_t userValue,
                                     uint32_t errorMessage, uint32_t endMessage,
                                     uint32_t dataMessage) {
    return start(kWave, fileName, threadId, userValue, errorMessage, endMessage, dataMessage);
}

VX_DECODER_EXPORT int32_t Decode(const char* fileName, uint32_t threadId, intptr_t userValue,
                                 uint32_t errorMessage, uint32_t endMessage, uint32_t dataMessage) {
    return start(kOthers, fileName, threadId, userValue, errorMessage, endMessage, dataMessage);
}

// Nothing to set up: decodings report to the thread they are given, not to a window.
VX_DECODER_EXPORT void InitDecode(void*) {}

// The end of a played MPEG stream concerns a player; these decoders report their own end.
VX_DECODER_EXPORT void WinampMPEGEOF(void) {}

VX_DECODER_EXPORT XaTagRecord* ReadID3(const char* fileName) {
    try {
        if (!fileName)
            return nullptr;
        const VxFfmpegApi* api = vx::FfmpegModule();
        if (!api)
            return nullptr;
        Metadata metadata;
        const std::string extension = extensionOf(fileName);
        if (api->ReadMetadata(fileName, extension.c_str(), collectTag, &metadata, nullptr, 0) != 0)
            return nullptr;
        return NewTagRecord(TagBuffer(metadata));
    } catch (...) {
        return nullptr;
    }
}

VX_DECODER_EXPORT void FreeID3(XaTagRecord* record) {
    FreeTagRecord(record);
}
