#pragma once
// The information block appended after the RIFF data of a WAV file: six NUL-terminated
// UTF-8 texts (title, artist, album, year, genre, comment), the track number, the size of
// the whole block and the signature "W3DI", numbers little-endian.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include "cd/records.h"

namespace vx {

// Blocks of this size or more are not ours and are ignored when read.
inline constexpr uint32_t kWavInfoBlockLimit = 4096;

// The block for a song. Texts are cut (comment first) so that the block stays below the
// limit and can be read back; NUL characters are dropped.
QByteArray BuildWavInfoBlock(const CSongInfo& song);

// Parses the end of a file (its last bytes, up to the whole file). On success fills the
// title, artist, album, year, genre, comment and number of song; otherwise leaves it
// unchanged.
bool ParseWavInfoBlock(QByteArrayView fileTail, CSongInfo& song);

// Appends the block to an existing file. A second call appends a second block; readers
// take the last one.
bool WriteWavInfoBlock(const QString& filePath, const CSongInfo& song);

// Reads the block at the end of a file.
bool ReadWavInfoBlock(const QString& filePath, CSongInfo& song);
bool ReadWavInfoBlock(QIODevice& file, CSongInfo& song);

} // namespace vx
