#pragma once
// Decoding what a recorder answers. Every decoder is told how many bytes really arrived
// and reads nothing past them; fields that size a read are bounded by the reply and by
// the buffer it sits in.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx {

struct InquiryText {
    int deviceType = -1;     // peripheral device type (low 5 bits of byte 0); -1 when too short
    std::string vendor;      // bytes 8-15, trailing spaces removed
    std::string product;     // bytes 16-31
    std::string revision;    // bytes 32-35
    std::string description; // "vendor product revision"
};

InquiryText DecodeInquiry(const uint8_t* reply, size_t received);

// Copies `length` bytes of the first mode page of a MODE SENSE(10) reply (after the 8-byte
// header and the block descriptors) to page; bytes the reply does not hold are zero. False
// when the block-descriptor length points past the reply.
bool ExtractModePage(const uint8_t* reply, size_t received, uint8_t* page, size_t length);

// READ TRACK INFORMATION: next writable address (bytes 12-15; 0 becomes -150, where a
// session-at-once recording starts) and free blocks (16-19). False when too short.
bool DecodeTrackInformation(const uint8_t* reply, size_t received, int32_t& nextWritable,
                            uint32_t& freeBlocks);

// READ BUFFER CAPACITY: buffer length (bytes 4-7) and blank length (8-11).
bool DecodeBufferCapacity(const uint8_t* reply, size_t received, uint32_t& bufferLength,
                          uint32_t& blankLength);

// READ TOC format 0: how many 8-byte descriptors are there, by the reply's data length,
// the bytes received and the 100 a block holds.
size_t TocDescriptorCount(const uint8_t* reply, size_t received);

// READ TOC format 2: how many 11-byte descriptors are there, by the data length (bytes
// 0-1, less 2) and the bytes received.
size_t FullTocDescriptorCount(const uint8_t* reply, size_t received);

} // namespace vx
