// What a drive answers to the reader's own commands (TOC, full TOC, position, speeds) and
// the disc codes the library hands over: any bytes give a value or a refusal, within bounds.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cd/disc_codes.h"
#include "mmc_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Copied, so a read past what came is caught rather than lucky.
    const std::vector<uint8_t> reply(data, data + size);
    xacdda::DiscLayout layout;
    xacdda::DecodeTocReply(reply.data(), reply.size(), layout);
    CDDA_FULLTOC full;
    xacdda::DecodeFullTocReply(reply.data(), reply.size(), full);
    if (full.dataLength > 2 + CDDA_FULLTOC_MAX_DESCRIPTORS * CDDA_FULLTOC_DESCRIPTOR_BYTES)
        __builtin_trap();
    CDDA_CURRENTPOS pos;
    xacdda::DecodePositionReply(reply.data(), reply.size(), pos);
    const uint32_t capabilities = xacdda::DecodeCapabilitiesMaxRead(reply.data(), reply.size());
    const uint32_t performance = xacdda::DecodePerformanceMaxRead(reply.data(), reply.size());
    for (uint32_t kbs : {capabilities, performance}) {
        const auto speeds = xacdda::ReadSpeedChoices(kbs);
        if (speeds.empty() || speeds.size() > 12 || speeds.front().kbs != 0xFFFF)
            __builtin_trap();
    }
    CDDA_DISC_CODES raw;
    std::memset(&raw, 0, sizeof raw);
    std::memcpy(&raw, data, size < sizeof raw ? size : sizeof raw);
    const vx::DiscCodes codes = vx::DiscCodesFrom(raw);
    if (!codes.mcn.isEmpty() && !vx::IsValidMcn(codes.mcn))
        __builtin_trap();
    for (const QString& isrc : codes.isrcs)
        if (!isrc.isEmpty() && !vx::IsValidIsrc(isrc))
            __builtin_trap();
    return 0;
}
