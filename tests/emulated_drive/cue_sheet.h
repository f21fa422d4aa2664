#pragma once
// The cue sheet of a BIN/CUE image, as the emulated drive reads it: BINARY files of raw
// 2352-byte sectors, AUDIO and MODE1/2352 tracks, INDEX 00/01 (later indexes are kept out
// of the TOC), PREGAP/POSTGAP silence, CATALOG, ISRC, FLAGS and the CD-Text fields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::emu {

constexpr size_t kMaxCueBytes = 1 << 20;
constexpr size_t kMaxCueText = 160; // one CD-Text field
constexpr int kMaxTracks = 99;
constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kSamplesPerSector = 588;
constexpr int32_t kMaxDiscSectors = 100 * 60 * 75; // 100 minutes

enum class TrackMode { Audio, Mode1 };

// The Q sub-channel's control bits FLAGS sets.
enum : uint8_t { kFlagPreEmphasis = 0x01, kFlagCopyPermitted = 0x02, kFlagFourChannel = 0x08 };

struct CueText {
    std::string title;
    std::string performer;
    std::string songwriter;
};

struct CueTrack {
    int number = 0;
    TrackMode mode = TrackMode::Audio;
    int file = 0;                   // index into CueSheet::files
    std::optional<uint32_t> index0; // sectors into its file
    std::optional<uint32_t> index1;
    uint32_t pregap = 0; // PREGAP: silence that is not in the file
    uint32_t postgap = 0;
    uint8_t flags = 0;
    std::string isrc;
    CueText text;
};

struct CueSheet {
    std::vector<std::string> files; // as written (relative to the cue file's folder)
    std::vector<CueTrack> tracks;
    std::string catalog;
    CueText text;
};

// False with a message (naming the line) for anything it does not understand.
bool ParseCueSheet(std::string_view text, CueSheet& sheet, std::string* error);

} // namespace vx::emu
