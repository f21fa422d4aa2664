// The accessors of CMMCDevice's cached replies.

#include "cd/mmc_device.h"

#include "platform/big_endian.h"

namespace vx {

// Big-endian 16-bit value at a byte offset of the cached capabilities reply; the caller keeps byte
// and byte+1 inside capabilities_.
int CMMCDevice::word(int byte) const {
    return GetBe16(&capabilities_[size_t(byte)]);
}

// An index out of range gives 0, so 0 also stands for "no such entry".
int CMMCDevice::GetWriteSpeed(int index) {
    if (index < 0 || index >= int(writeSpeeds_.size()))
        return 0;
    return writeSpeeds_[size_t(index)];
}

uint32_t CMMCDevice::GetDiscId() {
    return GetBe32(&discInfo_[12]);
}

uint32_t CMMCDevice::GetLastLeadInStart() {
    return GetBe32(&discInfo_[16]);
}

uint32_t CMMCDevice::GetLastLeadOutStart() {
    return GetBe32(&discInfo_[20]);
}

uint64_t CMMCDevice::GetBarCode() {
    return GetBe64(&discInfo_[24]);
}

// toc_[2] holds the first track number, and the descriptors are 8 bytes each after a 4-byte
// header. For first track 1, track 3 gives i = 2 and offset 4 + 16 = 20. Tracks outside the cached
// descriptors give null.
const uint8_t* CMMCDevice::tocDescriptor(int track) const {
    const int i = track - toc_[2];
    if (i < 0 || size_t(i) >= tocCount_)
        return nullptr;
    return &toc_[4 + size_t(i) * 8];
}

int CMMCDevice::GetTrackControl(int track) {
    const uint8_t* d = tocDescriptor(track);
    // Control is the low nibble of descriptor byte 1 and ADR the high nibble; a track missing from
    // the TOC gives 0.
    return d ? d[1] & 0x0F : 0;
}

int CMMCDevice::GetTrackAdr(int track) {
    const uint8_t* d = tocDescriptor(track);
    return d ? d[1] >> 4 : 0;
}

int32_t CMMCDevice::GetTrackStart(int track) {
    const uint8_t* d = tocDescriptor(track);
    return d ? int32_t(GetBe32(d + 4)) : 0;
}

// Full-TOC descriptors are 11 bytes after a 4-byte header. Only i is checked, so offset must stay
// below 11. Gives 0 when no full TOC is cached.
int CMMCDevice::fullTocByte(int i, int offset) const {
    if (!fullToc_ || i < 0 || size_t(i) >= fullTocCount_)
        return 0;
    return (*fullToc_)[4 + size_t(i) * 11 + size_t(offset)];
}

} // namespace vx
