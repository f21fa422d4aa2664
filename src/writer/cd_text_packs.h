#pragma once
// CD-Text for the lead-in of an audio CD: one block (block 0, English, ISO 8859-1) with the
// album's and every track's title (pack type 80h) and performer (81h), and the block's
// size information (8Fh).

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cd/cd_text_subcode.h"

namespace vx {

inline constexpr uint8_t kCdTextTitle = 0x80;
inline constexpr uint8_t kCdTextPerformer = 0x81;
inline constexpr uint8_t kCdTextSizeInfo = 0x8F;
// Sequence numbers are one byte, so a block ends at 256 packs.
inline constexpr int kMaxCdTextPacks = 256;
// Longest text of one field, in characters; longer texts are cut.
inline constexpr int kMaxCdTextChars = 159;

struct CdTextTrack {
    QString title;
    QString artist;
};

// A text as the packs carry it: ISO 8859-1, at most 159 characters, no terminator.
// Characters outside Latin-1 become "?"; control characters (which would end the text or
// read as "same as the track before") become spaces.
QByteArray CdTextBytes(const QString& text);

// The packs of the album and of tracks 1, 2, ... in that order, each with its CRC. Refuses
// no tracks, more than 99, and texts too long for the 256 packs of a block (packs is then
// left as it was and *error says why).
bool BuildCdTextPacks(const QString& albumTitle, const QString& albumArtist,
                      std::span<const CdTextTrack> tracks, std::vector<CdTextPack>& packs,
                      QString* error = nullptr);

} // namespace vx
