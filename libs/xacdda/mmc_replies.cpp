#include "mmc_replies.h"

#include <algorithm>
#include <cstring>

namespace xacdda {

namespace {

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Bytes of the reply that are both claimed by its length field and received.
size_t replyBytes(const uint8_t* reply, size_t received) {
    if (received < 2)
        return 0;
    return std::min<size_t>(size_t(reply[0] << 8 | reply[1]) + 2u, received);
}

} // namespace

bool DecodeTocReply(const uint8_t* reply, size_t received, DiscLayout& layout) {
    layout = DiscLayout{};
    const size_t length = replyBytes(reply, received);
    for (size_t at = 4; at + 8 <= length; at += 8) {
        const uint8_t* d = reply + at;
        const uint32_t lba = be32(d + 4);
        if (d[2] == 0xAA)
            layout.leadOut = lba;
        else if (d[2] >= 1 && d[2] <= CDDA_MAX_TRACKS)
            layout.tracks.push_back({d[2], lba, uint8_t(d[1] & 0x0F), 1});
    }
    return !layout.tracks.empty() && layout.leadOut != 0;
}

void DecodeFullTocReply(const uint8_t* reply, size_t received, CDDA_FULLTOC& toc) {
    std::memset(&toc, 0, sizeof toc);
    const size_t length = replyBytes(reply, received);
    if (length < 4)
        return;
    size_t descriptors = (length - 4) / CDDA_FULLTOC_DESCRIPTOR_BYTES;
    descriptors = std::min<size_t>(descriptors, CDDA_FULLTOC_MAX_DESCRIPTORS);
    toc.dataLength = uint16_t(2 + descriptors * CDDA_FULLTOC_DESCRIPTOR_BYTES);
    toc.firstSession = reply[2];
    toc.lastSession = reply[3];
    std::memcpy(toc.descriptors, reply + 4, descriptors * CDDA_FULLTOC_DESCRIPTOR_BYTES);
}

bool DecodePositionReply(const uint8_t* reply, size_t received, CDDA_CURRENTPOS& pos) {
    std::memset(&pos, 0, sizeof pos);
    if (received < 16 || reply[4] != 0x01) // format code 1: current position
        return false;
    pos.adrControl = uint8_t((reply[5] & 0x0F) << 4 | reply[5] >> 4);
    pos.track = reply[6];
    pos.index = reply[7];
    pos.absoluteLba = be32(reply + 8);
    pos.relativeLba = be32(reply + 12);
    return true;
}

int UnitReadyFromSense(const uint8_t* sense, size_t length) {
    if (!sense || length < 14)
        return CDDA_ERR_NOT_READY;
    if (sense[12] == 0x3A)
        return CDDA_ERR_NO_DISC;
    if (sense[12] == 0x04 && sense[13] == 0x01)
        return CDDA_ERR_READING_TOC;
    return CDDA_ERR_NOT_READY;
}

uint32_t DecodeCapabilitiesMaxRead(const uint8_t* reply, size_t received) {
    // Mode parameter header (8 bytes, its block descriptors' length in bytes 6-7), then
    // the page: code, length, and the maximum read speed in bytes 8-9.
    if (received < 8)
        return 0;
    const size_t length = std::min<size_t>(size_t(be16(reply)) + 2u, received);
    const size_t page = 8 + size_t(be16(reply + 6));
    if (page + 10 > length || (reply[page] & 0x3F) != 0x2A || reply[page + 1] < 8)
        return 0;
    return be16(reply + page + 8);
}

uint32_t DecodePerformanceMaxRead(const uint8_t* reply, size_t received) {
    // Header: the data length (after its own four bytes) and the write bit; then 16-byte
    // descriptors of start LBA, start speed, end LBA and end speed.
    if (received < 8 || (reply[4] & 0x02))
        return 0;
    const size_t length = std::min<size_t>(size_t(be32(reply)) + 4u, received);
    uint32_t fastest = 0;
    for (size_t at = 8; at + 16 <= length; at += 16)
        fastest = std::max({fastest, be32(reply + at + 4), be32(reply + at + 12)});
    // A speed beyond any CD drive is no answer.
    return fastest <= 100 * 176 ? fastest : 0;
}

std::vector<ReadSpeed> ReadSpeedChoices(uint32_t maxKbs) {
    static const uint32_t kUsual[] = {52, 48, 40, 32, 24, 16, 12, 8, 4, 1};
    std::vector<ReadSpeed> speeds = {{"Max", 0xFFFF}};
    // 1x is 176.4 kB/s; drives round their figures either way.
    const uint32_t fastest = maxKbs == 0 ? 48 : std::max(1u, (maxKbs * 10 + 882) / 1764);
    bool own = maxKbs == 0;
    for (uint32_t x : kUsual) {
        if (x > fastest)
            continue;
        if (!own && x < fastest) {
            speeds.push_back({std::to_string(fastest) + "x", uint16_t(fastest * 176)});
            own = true;
        }
        own = own || x == fastest;
        speeds.push_back({std::to_string(x) + "x", uint16_t(x * 176)});
    }
    return speeds;
}

} // namespace xacdda
