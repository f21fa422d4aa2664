#pragma once
// ID3 tags for the files the program writes, and the reader for files it converts.
// WAV files (".wav" in any case) get the information block instead of ID3 tags.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include "cd/records.h"

namespace vx {

// Tags larger than this are not read (their text frames are never that large).
inline constexpr qsizetype kId3v2ReadLimit = 16 * 1024 * 1024;

// True for a path of at least 5 characters ending in ".wav" in any case.
bool IsWavPath(const QString& filePath);

// Writes the file's ID3v1 tag (title, artist, album, year, comment, genre number, track).
bool WriteId3v1Tag(const QString& filePath, const CSongInfo& song);

// Writes the ID3v2 tag (with copyright, URL and encoded-by) and the ID3v1 tag.
bool WriteId3Tags(const QString& filePath, const CSongInfo& song);

// Renders an ID3v2 tag for an encoder that writes it into its output; the genre goes in as
// its text. Fails when the tag renders to nothing.
bool BuildId3v2Block(const CSongInfo& song, QByteArray& block);

// Reads title, artist, album, year, genre, comment and track from the ID3v2 and ID3v1 tags
// of a file. Fields without a frame are left as they were.
bool ReadId3Tags(const QString& filePath, CSongInfo& song);
bool ReadId3Tags(QIODevice& file, CSongInfo& song);

// The same from a file's first bytes (from offset 0, at least the whole ID3v2 tag) and its
// last 128 bytes (empty when the file has no room for an ID3v1 tag after the ID3v2 tag).
bool ParseId3Tags(QByteArrayView head, QByteArrayView tail, CSongInfo& song);

} // namespace vx
