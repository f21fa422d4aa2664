/*
 * Edits the track list model in place. Bulk edits work on TargetRows, which is the selected rows
 * or all of them. A track's length comes from the TOC entry at firstTrack plus the row's
 * trackIndex. Rows are sorted, shuffled and moved as whole TrackRow values, so each row keeps its
 * index and its length lookup after any reordering. TrackSorter holds the one piece of state, the
 * last sort, between calls. SelectionSummary and ClipboardText turn sector counts into times at 75
 * sectors a second.
 */
#include "metadata/track_list_edits.h"

#include <QCollator>
#include <algorithm>

#include "cd/msf.h"
#include "metadata/text_case.h"

namespace vx {
namespace {

const CDDA_TOC_ENTRY* entryOf(const TrackRow& row, const TrackListModel& list,
                              const CDDA_TOC& toc) {
    // Track numbers count from firstTrack. A number outside 1..CDDA_MAX_TRACKS yields no entry, so
    // RowLengthSectors reads that row's length as 0.
    const uint32_t number = list.firstTrack + row.trackIndex;
    return number >= 1 && number <= CDDA_MAX_TRACKS ? &toc.entries[number] : nullptr;
}

} // namespace

uint32_t RowLengthSectors(const TrackRow& row, const TrackListModel& list, const CDDA_TOC& toc) {
    const CDDA_TOC_ENTRY* e = entryOf(row, list, toc);
    return e ? e->lengthSectors : 0;
}

std::vector<size_t> TargetRows(const TrackListModel& list) {
    std::vector<size_t> rows;
    for (size_t i = 0; i < list.rows.size(); ++i)
        if (list.rows[i].selected)
            rows.push_back(i);
    // With nothing selected, every row is used, in list order.
    if (rows.empty())
        for (size_t i = 0; i < list.rows.size(); ++i)
            rows.push_back(i);
    return rows;
}

void ChangeCase(TrackListModel& list, CaseChange change) {
    // Only the caption (the title) changes case; the artist is left as it is.
    for (size_t i : TargetRows(list)) {
        QString& c = list.rows[i].caption;
        switch (change) {
        case CaseChange::Upper:
            c = c.toUpper();
            break;
        case CaseChange::Lower:
            c = c.toLower();
            break;
        case CaseChange::Sentence:
            c = SentenceCaseText(c);
            break;
        case CaseChange::Capitalize:
            c = CapitalizeText(c);
            break;
        }
    }
}

void TrackSorter::Sort(TrackListModel& list, const CDDA_TOC& toc, SortColumn column) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The key: 0 title, 1 artist, 2 number and start (the track index), 3 length.
    const int key = column == SortColumn::Title    ? 0
                    : column == SortColumn::Artist ? 1
                    : column == SortColumn::Length ? 3
                                                   : 2;
    // state_ is the key last sorted ascending, or -1 after a descending sort or at start. Title
    // uses 0 for both: a first Title sort from -1 runs ascending and sets 0, and the next runs
    // descending and sets -1. Number and Start both map to key 2 and share one toggle.
    bool descending = false;
    if (key == 0) {
        descending = state_ == 0;
        state_ = state_ != 0 ? 0 : -1;
    } else {
        descending = state_ == key;
        state_ = state_ == key ? -1 : key;
    }
    const auto less = [&](const TrackRow& a, const TrackRow& b) {
        switch (key) {
        case 0:
            return collator.compare(a.caption, b.caption) < 0;
        case 1:
            return collator.compare(a.artist, b.artist) < 0;
        case 3:
            return RowLengthSectors(a, list, toc) < RowLengthSectors(b, list, toc);
        default:
            return a.trackIndex < b.trackIndex;
        }
    };
    // The sort is stable, so rows with equal keys keep their current order. Descending swaps the
    // arguments instead of negating the result, which keeps the comparison a strict weak ordering.
    std::stable_sort(list.rows.begin(), list.rows.end(), [&](const TrackRow& a, const TrackRow& b) {
        return descending ? less(b, a) : less(a, b);
    });
}

// The order depends only on the generator's state, so a generator given the same seed gives the
// same order.
void RandomizeRows(TrackListModel& list, std::mt19937& random) {
    // Each row keeps its own number, start, length and image.
    std::shuffle(list.rows.begin(), list.rows.end(), random);
}

void MoveRowBelow(TrackListModel& list, size_t from, size_t onto) {
    // An out-of-range index, or a row dropped on itself, changes nothing.
    if (from >= list.rows.size() || onto >= list.rows.size() || from == onto)
        return;
    TrackRow row = list.rows[from];
    list.rows.erase(list.rows.begin() + static_cast<ptrdiff_t>(from));
    // After the erase, the rows above from shift down one, so when onto > from, onto already lands
    // below the target. With rows A B C D E, from 1 onto 3 gives A C D B E, and from 3 onto 1
    // gives A B D C E.
    const size_t target = onto > from ? onto : onto + 1; // below the target row
    list.rows.insert(list.rows.begin() + static_cast<ptrdiff_t>(target), row);
}

void SwapArtistAndTitle(TrackListModel& list) {
    for (TrackRow& row : list.rows)
        std::swap(row.caption, row.artist);
}

QString SelectionSummary(const TrackListModel& list, const CDDA_TOC& toc) {
    uint64_t sectors = 0;
    uint32_t count = 0;
    for (const TrackRow& row : list.rows)
        if (row.selected) {
            sectors += RowLengthSectors(row, list, toc);
            ++count;
        }
    if (count == 0)
        return {};
    // A minute is 4500 sectors (75 a second). For 13875 sectors: 3 minutes, rest 375, which is 5
    // seconds and 0 frames, so "03:05.00". The trailing field is frames (0-74), not hundredths.
    // The size uses 2352 bytes a sector, in units of 1048576 bytes.
    const uint64_t minutes = sectors / 4500, rest = sectors % 4500;
    return QString::asprintf(
        "%u %s selected - %02llu:%02llu.%02llu (%0.2fMB)", count, count == 1 ? "Track" : "Tracks",
        static_cast<unsigned long long>(minutes), static_cast<unsigned long long>(rest / 75),
        static_cast<unsigned long long>(rest % 75), double(sectors) * 2352.0 / 1048576.0);
}

QString ArtistOfRows(const TrackListModel& list, const std::vector<size_t>& rows) {
    QString artist;
    bool first = true;
    for (size_t i : rows) {
        if (i >= list.rows.size())
            continue;
        // The first in-range row sets the artist, and any later differing artist returns the
        // marker at once. When no index is in range, the result is an empty string.
        if (first)
            artist = list.rows[i].artist;
        else if (list.rows[i].artist != artist)
            return QString::fromLatin1(kMultipleItems);
        first = false;
    }
    return artist;
}

void SetArtistOfSelectedRows(TrackListModel& list, const QString& artist) {
    SetArtistOfRows(list, TargetRows(list), artist);
}

void SetArtistOfRows(TrackListModel& list, std::vector<size_t> rows, const QString& artist) {
    if (artist == QLatin1String(kMultipleItems) || artist == QLatin1String(kCompilationDiscArtist))
        return;
    // rows is taken by value so an empty list can be widened to every row here; indices past the
    // end are skipped below.
    if (rows.empty())
        for (size_t i = 0; i < list.rows.size(); ++i)
            rows.push_back(i);
    for (size_t i : rows)
        if (i < list.rows.size())
            list.rows[i].artist = artist;
}

QString ClipboardText(const TrackListModel& list, const CDDA_TOC& toc) {
    bool compilation = false;
    // A compilation is any list where some row's artist differs from the first row's. front() is
    // reached only when rows is non-empty, since otherwise the loop body never runs.
    for (const TrackRow& row : list.rows)
        compilation = compilation || row.artist != list.rows.front().artist;
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    bool wrote = false;
    // For a compilation the disc artist is left out of the header line. With neither artist nor
    // album, no header line is written at all.
    if (!compilation && !list.disc.artist.isEmpty()) {
        text += list.disc.artist;
        wrote = true;
    }
    if (!list.disc.album.isEmpty()) {
        if (wrote)
            text += QStringLiteral(" - ");
        text += list.disc.album;
        wrote = true;
    }
    if (wrote)
        text += crlf;
    for (size_t i = 0; i < list.rows.size(); ++i) {
        const TrackRow& row = list.rows[i];
        // 13912 sectors is 185 seconds and 37 frames, which stays 3:05; 13913 leaves 38 frames and
        // becomes 3:06.
        const uint32_t sectors = RowLengthSectors(row, list, toc);
        // Seconds rounded up from 38 frames on, carried into the minutes (never "3:60").
        const uint32_t seconds = sectors / 75 + (sectors % 75 >= 38 ? 1 : 0);
        // The printed number is firstTrack plus the position in the list, not the row's
        // trackIndex, so after a sort the numbers follow list order.
        text += QString::asprintf("%02u. ", list.firstTrack + uint32_t(i));
        if (compilation)
            text += row.artist + QStringLiteral(" - ");
        text += row.caption + QString::asprintf(" (%u:%02u)", seconds / 60, seconds % 60) + crlf;
    }
    return text;
}

} // namespace vx
