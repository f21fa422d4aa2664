#pragma once
// The local CD database: CDPLAYER.INI in the user's data folder, one section per disc
// keyed by the local disc id. UTF-8, lines ended by CR LF.
//
//   [2A3B4C]
//   EntryType=1
//   artist=...   title=...   category=...   year=...   revision=3
//   numtracks=12
//   0=...  1=...            (compilations: "artist / title")
//   discext0=...            (extended disc data, one line each)
//   track0ext0=...          (extended track data)
//
// Every change rewrites the file beside it and renames it over the old one, so the file is
// always either the old or the new database, never a half-written one.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

inline constexpr int kMaxDiscTracks = 99;
// Far beyond any collection (a disc takes a few KiB); a larger file is left untouched.
inline constexpr qsizetype kMaxCdDatabaseBytes = 64 * 1024 * 1024;
inline constexpr qsizetype kMaxExtendedChars = 16382;

// One disc's entry.
struct CDISCDATA {
    QString artist;
    QString title; // the album
    QString category;
    QString year;
    std::array<QString, kMaxDiscTracks> titles; // by track index
    uint32_t firstTrack = 0;
    uint32_t lastTrack = 0;
    uint32_t localId = 0;
    bool compilation = false;
    std::array<QString, kMaxDiscTracks> trackArtists; // by track index
    uint32_t revision = 0; // the xmcd revision last read from or sent to freedb
};

// The extended data that travels beside an entry.
struct DiscExtendedData {
    QString disc;
    std::array<QString, kMaxDiscTracks> tracks; // by track index
};

// <user data folder>/CDPLAYER.INI
QString CdDatabasePath();

// Fills the entry of disc.localId; false when there is none (or no readable file).
bool LoadDiscEntry(CDISCDATA& disc, DiscExtendedData& extended,
                   const QString& path = CdDatabasePath());

// Replaces the disc's entry (every section with its id) by a new one at the end of the
// file. False, with the reason in error, when the file could not be written; the database
// is then unchanged.
bool SaveDiscEntry(const CDISCDATA& disc, const DiscExtendedData& extended,
                   QString* error = nullptr, const QString& path = CdDatabasePath());

// Removes the entry of that id; true when the file is right afterwards (also when there
// was no such entry).
bool DeleteDiscEntry(uint32_t localId, QString* error = nullptr,
                     const QString& path = CdDatabasePath());

// A section with a disc id whose entry is not valid (see cdplayer::ValidTrackCount): no
// reader uses it, but it can be listed and deleted.
struct DamagedDiscEntry {
    uint32_t localId = 0;
    QString reason;
};
std::vector<DamagedDiscEntry> DamagedDiscEntries(const QString& path = CdDatabasePath());

// Every valid entry in file order, until the callback returns false.
using DiscEntryCallback = std::function<bool(const CDISCDATA&, const DiscExtendedData&)>;
void ForEachDiscEntry(const DiscEntryCallback& callback, const QString& path = CdDatabasePath());

// The file's text, for the functions above and for the fuzzer.
namespace cdplayer {

struct SectionRange {
    qsizetype begin;
    qsizetype end;
};

// The one rule every reader applies: an entry is valid when numtracks is 1-99.
bool ValidTrackCount(uint32_t count);

// A "[" at the start of a line opens a section, which runs to the next. Blanks may come
// before it, and a UTF-8 byte-order mark at the start of the file.
std::vector<SectionRange> FindSections(const QByteArray& file);

// Whether the section's header holds the id: "[%X]", in either case, also with leading
// zeros.
bool SectionHasId(QByteArrayView section, uint32_t localId);

// The id between "[" and "]": false when "]" is missing, there are more than 8 digits,
// or the id is 0.
bool ParseSectionId(QByteArrayView section, uint32_t& localId);

// The fields of one section: artist, title, category, year, revision, titles 0-98 and the
// extended data. numtracks comes back through trackCount (0 when missing or not a number).
void ReadSection(QByteArrayView section, CDISCDATA& disc, DiscExtendedData& extended,
                 uint32_t& trackCount);

// The section as written, ending with two empty lines.
QByteArray FormatSection(const CDISCDATA& disc, const DiscExtendedData& extended);

// Removes every section of the id; the rest keeps its bytes. True when one was removed.
bool RemoveSections(QByteArray& file, uint32_t localId);

// The entries ForEachDiscEntry reports, from the file's text.
void ForEachSection(const QByteArray& file, const DiscEntryCallback& callback);

} // namespace cdplayer

} // namespace vx
