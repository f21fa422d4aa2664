#pragma once
// What the ripper page's Edit menu does to the track list, without widgets: case changes,
// sorting by a column, random order, moving a row, swapping artist and title, the selection
// summary, the artist field over several rows, and the disc as text for the clipboard.
// Every row keeps its track index, so no edit loses which track a row stands for.

#include <QString>
#include <cstdint>
#include <random>
#include <vector>

#include "cd/cdda_layout.h"
#include "cd/track_list.h"

namespace vx {

enum class CaseChange { Upper, Lower, Sentence, Capitalize };
enum class SortColumn { Title = 0, Artist = 1, Number = 2, Start = 3, Length = 4 };

inline constexpr const char* kMultipleItems = "<< multiple items >>";

// Rows a bulk edit works on: the selected ones, or every row when none is.
std::vector<size_t> TargetRows(const TrackListModel& list);

void ChangeCase(TrackListModel& list, CaseChange change);

// The last sort: -1 at start-up. Every second sort by the same column reverses it.
class TrackSorter {
public:
    void Sort(TrackListModel& list, const CDDA_TOC& toc, SortColumn column);
    int State() const { return state_; }

private:
    int state_ = -1;
};

// Rows in a random order, each with its own number, start, length and image again.
void RandomizeRows(TrackListModel& list, std::mt19937& random);

// A row dragged onto another lands just below it.
void MoveRowBelow(TrackListModel& list, size_t from, size_t onto);

void SwapArtistAndTitle(TrackListModel& list);

// "1 Track selected - 03:05.00 (31.09MB)", "%lu Tracks selected - …", or empty.
QString SelectionSummary(const TrackListModel& list, const CDDA_TOC& toc);

// The artist the field shows for these rows: theirs, or kMultipleItems when they differ.
QString ArtistOfRows(const TrackListModel& list, const std::vector<size_t>& rows);
// Typing in the artist field: the text into the selected rows (every row when none is),
// unless it is one of the field's own markers.
void SetArtistOfSelectedRows(TrackListModel& list, const QString& artist);
// The same for rows chosen otherwise (the list's highlighted rows; every row when empty).
void SetArtistOfRows(TrackListModel& list, std::vector<size_t> rows, const QString& artist);

// The disc as text: "Artist - Album", then "01. Title (3:05)" a row in list order (with the
// row's artist for a compilation), lines ended by CR LF.
QString ClipboardText(const TrackListModel& list, const CDDA_TOC& toc);

// Sectors of the track a row stands for.
uint32_t RowLengthSectors(const TrackRow& row, const TrackListModel& list, const CDDA_TOC& toc);

} // namespace vx
