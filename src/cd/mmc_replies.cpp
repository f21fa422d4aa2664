/*
 * Turns raw SCSI MMC replies into plain values: INQUIRY strings, the mode page behind a MODE
 * SENSE(10) header, track information, buffer capacity and TOC descriptor counts. Each decoder
 * takes the reply with the count of bytes that actually arrived and bounds every read by it. A
 * reply that is too short gives false, zero or empty fields.
 */
#include "cd/mmc_replies.h"

#include <algorithm>
#include <cstring>

#include "platform/big_endian.h"

namespace vx {

namespace {

// Takes up to length bytes starting at from, cut short by what arrived; a reply that ends at or
// before from gives an empty string. Example: received 20, from 16, length 16 keeps 4 bytes.
std::string field(const uint8_t* reply, size_t received, size_t from, size_t length) {
    if (received <= from)
        return {};
    std::string text(reinterpret_cast<const char*>(reply + from),
                     std::min(length, received - from));
    // Device strings are ASCII; anything else would reach a terminal or a list as is.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = ' ';
    // INQUIRY pads its fields with spaces, so trailing ones are dropped, and that includes control
    // bytes already turned into spaces.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

InquiryText DecodeInquiry(const uint8_t* reply, size_t received) {
    InquiryText t;
    if (received == 0)
        return t;
    t.deviceType = reply[0] & 0x1F;
    t.vendor = field(reply, received, 8, 8);
    t.product = field(reply, received, 16, 16);
    t.revision = field(reply, received, 32, 4);
    t.description = t.vendor + " " + t.product + " " + t.revision;
    return t;
}

bool ExtractModePage(const uint8_t* reply, size_t received, uint8_t* page, size_t length) {
    std::memset(page, 0, length);
    if (received < 8)
        return false;
    // Bytes 6-7 give the block-descriptor length, and the page starts after the 8-byte header and
    // those descriptors; a length of 8 puts it at offset 16.
    const size_t at = 8 + size_t(GetBe16(reply + 6));
    if (at >= received)
        return false;
    std::memcpy(page, reply + at, std::min(length, received - at));
    return true;
}

bool DecodeTrackInformation(const uint8_t* reply, size_t received, int32_t& nextWritable,
                            uint32_t& freeBlocks) {
    if (received < 20)
        return false;
    const int32_t nwa = int32_t(GetBe32(reply + 12));
    nextWritable = nwa == 0 ? -150 : nwa;
    freeBlocks = GetBe32(reply + 16);
    return true;
}

bool DecodeBufferCapacity(const uint8_t* reply, size_t received, uint32_t& bufferLength,
                          uint32_t& blankLength) {
    if (received < 12)
        return false;
    bufferLength = GetBe32(reply + 4);
    blankLength = GetBe32(reply + 8);
    return true;
}

size_t TocDescriptorCount(const uint8_t* reply, size_t received) {
    if (received < 4)
        return 0;
    // The data length does not count its own two bytes, so 18 gives (18-2)/8 = 2 descriptors;
    // values under 2 give 0 rather than wrapping around.
    const size_t byLength = GetBe16(reply) < 2 ? 0 : (GetBe16(reply) - 2u) / 8;
    return std::min({byLength, (received - 4) / 8, size_t(100)});
}

size_t FullTocDescriptorCount(const uint8_t* reply, size_t received) {
    if (received < 4)
        return 0;
    const size_t byLength = GetBe16(reply) < 2 ? 0 : (GetBe16(reply) - 2u) / 11;
    return std::min(byLength, (received - 4) / 11);
}

} // namespace vx
