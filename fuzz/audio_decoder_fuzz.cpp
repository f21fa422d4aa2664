// Input files come from anywhere: every kind the converter takes goes through the FFmpeg
// module's demuxing, decoding and conversion, and its tags through the tag record, without
// a crash, a read out of bounds, a hang, or a result out of its bounds.
//
// Input: the first byte picks the kind (an index into kKinds), the rest is the file.

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "av_file_decoder.h"
#include "encode/acd_abi.h"
#include "metadata_listing.h"
#include "tag_record.h"

namespace {

constexpr const char* kKinds[] = {"wav", "mp1", "mp2", "mp3",  "wma", "ogg",  "ape",
                                  "mp4", "m4a", "aac", "flac", "vqf", "opus", "wv"};

vx::InputFd fileWith(const uint8_t* data, size_t size) {
    vx::InputFd fd(memfd_create("audio-input", MFD_CLOEXEC));
    if (!fd.IsOpen() || (size > 0 && write(fd.Get(), data, size) != static_cast<ssize_t>(size)) ||
        lseek(fd.Get(), 0, SEEK_SET) != 0)
        __builtin_trap();
    return fd;
}

void decode(const uint8_t* data, size_t size, const char* kind) {
    vx::AvFileDecoder decoder;
    if (decoder.Open(fileWith(data, size), kind, nullptr) != ACD_OK)
        return;
    std::vector<int16_t> frames(4096 * 2);
    double progress = 0;
    for (;;) {
        size_t got = 0;
        const int rc = decoder.Read(frames.data(), 4096, &got);
        const double now = decoder.Progress();
        if (got > 4096 || now < progress || now > 100)
            __builtin_trap();
        progress = now;
        if (rc != ACD_OK || got == 0)
            break;
    }
}

void listTags(const uint8_t* data, size_t size, const char* kind) {
    vx::plugin::Metadata metadata;
    vx::ListMetadata(
        fileWith(data, size), kind,
        [&](const std::string& key, const std::string& value) {
            metadata.emplace_back(key, value);
        },
        nullptr);
    const std::string buffer = vx::plugin::TagBuffer(metadata);
    if (buffer.size() > XA_TAG_BUFFER_LIMIT)
        __builtin_trap();
}

} // namespace

// FFmpeg 5.1's TwinVQ demuxer leaks a tag it could not read whole (a header cut short does
// it; avformat_open_input alone, on a plain file, shows the same). That leak is FFmpeg's;
// ours would show in the context or decoder we allocate, which this does not hide. The
// system's FFmpeg has no frame pointers, so only the slow unwinder sees who called it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:avformat_open_input\n";
}

extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    av_max_alloc(vx::kMaxAvAllocation); // as the module does
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const char* kind = kKinds[data[0] % std::size(kKinds)];
    decode(data + 1, size - 1, kind);
    listTags(data + 1, size - 1, kind);
    return 0;
}
