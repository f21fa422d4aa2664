/*
 * Builds fixed-format sense data, converts descriptor-format sense into that form, and performs
 * the argument checks that every transport applies before sending a command.
 */
#include "platform/scsi_transport.h"

#include <algorithm>
#include <cstring>

namespace vx {

SenseBytes MakeSense(uint8_t key, uint8_t asc, uint8_t ascq) {
    SenseBytes s{};
    // 70h is the fixed-format response code for a current error. Byte 7 is the additional length,
    // 18 - 8 = 10, which counts bytes 8 through 17.
    s[0] = 0x70;
    s[2] = key & 0x0F;
    s[7] = uint8_t(kSenseLength - 8);
    s[12] = asc;
    s[13] = ascq;
    return s;
}

SenseBytes NormalizeSense(const uint8_t* sense, size_t length) {
    SenseBytes out{};
    if (sense == nullptr || length == 0)
        return out;
    const uint8_t code = sense[0] & 0x7F;
    // Descriptor format carries the key in byte 1, the ASC in byte 2 and the ASCQ in byte 3. A
    // current error (72h) maps to 70h and a deferred one (73h) to 71h.
    if (code == 0x72 || code == 0x73) {
        out[0] = code == 0x72 ? 0x70 : 0x71;
        out[7] = uint8_t(kSenseLength - 8);
        if (length > 1)
            out[2] = sense[1] & 0x0F;
        if (length > 2)
            out[12] = sense[2];
        if (length > 3)
            out[13] = sense[3];
        return out;
    }
    // Any other format is copied as it stands, cut at 18 bytes, and the remaining bytes stay zero.
    std::memcpy(out.data(), sense, std::min(length, out.size()));
    return out;
}

std::string CheckScsiRequest(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction,
                             const uint8_t* buffer, size_t length) {
    if (cdb == nullptr || cdbLength == 0 || cdbLength > kScsiMaxCdb)
        return "the command block must have 1 to 16 bytes";
    if (length > kScsiMaxTransfer)
        return "the command's data (" + std::to_string(length) +
               " bytes) is larger than the 65536-byte transfer limit";
    if (direction == ScsiDirection::None && length != 0)
        return "a command without data was given data";
    // A length of zero with a null buffer passes for In and Out alike.
    if (direction != ScsiDirection::None && length != 0 && buffer == nullptr)
        return "the command's data buffer is missing";
    return {};
}

} // namespace vx
