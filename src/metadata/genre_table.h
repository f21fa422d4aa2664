#pragma once
// The ID3v1 genre list: numbers 0-125 (the 80 standard genres and the Winamp extensions),
// spelled as published.

#include <QString>
#include <QStringList>

namespace vx {

inline constexpr int kGenreCount = 126;

// 0-125 for a name in the list (compared without regard to case), -1 otherwise.
int GenreNumber(const QString& name);

// The name of genre 0-125; an empty string for any other number.
QString GenreName(int number);

// All 126 names in alphabetical order, as the genre drop-down lists them.
QStringList GenreNamesSorted();

} // namespace vx
