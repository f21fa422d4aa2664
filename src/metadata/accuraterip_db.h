#pragma once
// The database's reply for one disc (a dBAR file): one or more pressings, each a header
// (track count, id1, id2, freedb id) and per track its confidence, checksum and frame-450
// checksum, all little-endian. Read with bounds: the reply comes from a server.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "metadata/accuraterip_ids.h"

namespace vx {

inline constexpr size_t kArPressingHeaderBytes = 13;
inline constexpr size_t kArTrackEntryBytes = 9;
// Real files hold a few dozen pressings; a reply beyond these is not a database file.
inline constexpr size_t kMaxArPressings = 500;
inline constexpr size_t kMaxArReplyBytes =
    kMaxArPressings * (kArPressingHeaderBytes + CDDA_MAX_TRACKS * kArTrackEntryBytes);

struct ArTrackEntry {
    uint32_t confidence = 0; // how many rips agreed; 0 when the entry holds nothing
    uint32_t checksum = 0;   // v1 or v2
    uint32_t frame450 = 0;
};

struct ArPressing {
    uint32_t id1 = 0, id2 = 0, freedbId = 0;
    std::vector<ArTrackEntry> tracks;
};

struct ArReply {
    std::vector<ArPressing> pressings;
    QString error; // why the reply was refused; the pressings are empty then
};

// Reads a reply for `disc`. A reply cut short, one with bytes after its last pressing,
// one too large, a pressing whose track count or ids are not the disc's: an error.
ArReply ParseArReply(std::span<const uint8_t> bytes, const ArDiscIds& disc);

// The bytes of a reply holding these pressings (for tests and tools).
std::vector<uint8_t> EncodeArReply(const std::vector<ArPressing>& pressings);

} // namespace vx
