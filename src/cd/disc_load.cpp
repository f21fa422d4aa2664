/*
 * Fills a TrackListModel from the table of contents, then names the disc from the first source
 * that answers. LoadDisc tries the local database hook first, then CD-Text through
 * ReadAndApplyCdText. If neither answers, it sets unknown captions and hands the TOC to the freedb
 * hook, whose answer arrives outside this sequence. ApplyLocalDiscData and ApplyCdText only
 * overwrite fields of the list, and the CD-Text path also saves what it applied.
 */
#include "cd/disc_load.h"

#include <cstring>
#include <memory>

namespace vx {

namespace {

QString cdTextString(const char (&field)[CDDA_CDTEXT_STRING_BYTES]) {
    // strnlen keeps an unterminated field within its CDDA_CDTEXT_STRING_BYTES bytes.
    return QString::fromUtf8(field, qsizetype(strnlen(field, CDDA_CDTEXT_STRING_BYTES)));
}

} // namespace

void ApplyLocalDiscData(const LocalDiscData& data, TrackListModel& list) {
    list.disc.artist = data.artist;
    list.disc.album = data.album;
    list.disc.genre = data.genre;
    list.disc.year = data.year;
    list.disc.extendedText = data.extendedText;
    list.disc.extendedTrackText = data.extendedTrackText;
    for (TrackRow& row : list.rows) {
        if (row.trackIndex < CDDA_MAX_TRACKS)
            row.caption = data.titles[row.trackIndex];
        row.artist = data.artist;
    }
}

void ApplyCdText(const CDDA_CDTEXT& text, TrackListModel& list) {
    list.disc.artist = cdTextString(text.performers[0]);
    list.disc.album = cdTextString(text.titles[0]);
    for (TrackRow& row : list.rows) {
        // Entry 0 holds the disc; a row whose r+1 lies past the table keeps its caption and
        // artist.
        const uint32_t n = row.trackIndex + 1;
        if (n >= CDDA_CDTEXT_STRINGS)
            continue;
        row.caption = cdTextString(text.titles[n]);
        row.artist = cdTextString(text.performers[n]);
    }
}

bool ReadAndApplyCdText(const CDDA_TOC& toc, const DiscLoadHooks& hooks, TrackListModel& list) {
    if (!hooks.readCdText)
        return false;
    auto text = std::make_unique<CDDA_CDTEXT>();
    // Zeroed so that any field the hook leaves untouched reads as an empty string.
    std::memset(text.get(), 0, sizeof *text);
    if (!hooks.readCdText(*text))
        return false;
    ApplyCdText(*text, list);
    if (hooks.saveDiscData)
        hooks.saveDiscData(toc, list);
    return true;
}

DiscDataSource LoadDisc(const CDDA_TOC& toc, const DiscLoadOptions& options,
                        const DiscLoadHooks& hooks, TrackListModel& list) {
    FillTrackListFromToc(toc, list);
    // A TOC with no tracks skips every hook and DetectCompilation.
    if (list.rows.empty())
        return DiscDataSource::None;
    DiscDataSource source = DiscDataSource::None;
    if (hooks.lookupLocalDatabase) {
        if (std::optional<LocalDiscData> data = hooks.lookupLocalDatabase(toc)) {
            ApplyLocalDiscData(*data, list);
            source = DiscDataSource::LocalDatabase;
        }
    }
    if (source == DiscDataSource::None && options.autoCdText &&
        ReadAndApplyCdText(toc, hooks, list))
        source = DiscDataSource::CdText;
    if (source == DiscDataSource::None) {
        ApplyUnknownDiscCaptions(list);
        if (options.autoFreedb && hooks.startFreedbQuery)
            hooks.startFreedbQuery(toc);
    }
    // Runs whatever the source, even when the freedb query has only been started.
    DetectCompilation(list);
    return source;
}

} // namespace vx
