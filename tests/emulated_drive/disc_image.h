#pragma once
// A BIN/CUE image laid out as a disc: LBA 0 is the first sector of the first file,
// PREGAP/POSTGAP silence lies between the files' sectors, the lead-out follows the last.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cue_sheet.h"

namespace vx::emu {

struct DiscTrack {
    int number = 0;
    TrackMode mode = TrackMode::Audio;
    uint8_t control = 0; // Q sub-channel control nibble
    int32_t pregap = 0;  // LBA of INDEX 00 (== start without a pregap)
    int32_t start = 0;   // LBA of INDEX 01
    std::string isrc;
    CueText text;
};

// Where a run of disc sectors comes from: a file at a byte offset, or silence.
struct Extent {
    int32_t lba = 0;
    int32_t sectors = 0;
    int file = -1;
    uint64_t offset = 0;
};

// Reads the bytes of a file the layout names; false when it cannot.
class SectorSource {
public:
    virtual ~SectorSource() = default;
    virtual bool Read(int file, uint64_t offset, std::span<uint8_t> out) = 0;
};

class DiscImage {
public:
    // fileBytes: the size of each file of the sheet.
    static bool Lay(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes,
                    std::unique_ptr<SectorSource> source, DiscImage& disc, std::string* error);
    // Reads the cue file and opens its files beside it.
    static std::unique_ptr<DiscImage> Load(const std::string& cuePath, std::string* error);

    const std::vector<DiscTrack>& Tracks() const { return tracks_; }
    int32_t LeadOut() const { return leadOut_; }
    const std::string& Catalog() const { return catalog_; }
    const CueText& Text() const { return text_; }
    // The track an LBA lies in (its pregap counts), or null outside the program area.
    const DiscTrack* TrackAt(int32_t lba) const;
    const DiscTrack* Track(int number) const;

    // One 2352-byte sector; zeros outside the disc. False when the file cannot be read.
    bool ReadSector(int32_t lba, std::span<uint8_t, kSectorBytes> out) const;
    // `bytes` of the disc's byte stream from `position` (may lie before 0 or past the end).
    bool ReadStream(int64_t position, std::span<uint8_t> out) const;

private:
    std::vector<DiscTrack> tracks_;
    std::vector<Extent> extents_;
    int32_t leadOut_ = 0;
    std::string catalog_;
    CueText text_;
    std::unique_ptr<SectorSource> source_;
};

} // namespace vx::emu
