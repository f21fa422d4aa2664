#pragma once
// Writes audio CD images as BIN/CUE: the demo disc, test fixtures and benchmark discs.
// Plain C++ so tools, tests and benchmarks can all use it.

#include <cstdint>
#include <string>
#include <vector>

namespace vx::image {

struct ImageTrack {
    std::vector<int16_t> samples; // interleaved stereo; padded with silence to whole sectors
    bool data = false;            // a MODE1/2352 track filled with a byte pattern
    uint32_t dataSectors = 0;     // length of a data track
    uint32_t pregapSectors = 0;   // INDEX 00 audio (silence) before INDEX 01
    std::string title;            // UTF-8; written to the cue sheet as Latin-1
    std::string performer;
    std::string isrc;           // 12 characters, or empty for none
    bool preEmphasis = false;   // FLAGS PRE
    bool copyPermitted = false; // FLAGS DCP
};

struct ImageDisc {
    std::string title;
    std::string performer;
    std::vector<ImageTrack> tracks;
    std::string catalog; // the 13-digit media catalogue number, or empty for none
};

// Sectors the track occupies from INDEX 01 on.
uint32_t TrackSectors(const ImageTrack& track);

// Writes cuePath and the .bin beside it (same base name). False with a message on error.
bool WriteCueImage(const std::string& cuePath, const ImageDisc& disc, std::string* error);

// The bytes of the whole .bin image that a reader of track `index` (from INDEX 01 on)
// should get back.
std::vector<uint8_t> TrackBytes(const ImageTrack& track);

} // namespace vx::image
