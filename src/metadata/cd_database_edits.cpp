/*
 * Turns the database's valid entries into editable keepers with both flags false, builds the
 * labels the editor shows, and writes back only keepers marked changed, deleting or saving each
 * entry by its local id.
 */
#include "metadata/cd_database_edits.h"

namespace vx {

std::vector<CDiscKeeper> LoadDiscKeepers(const QString& path) {
    std::vector<CDiscKeeper> keepers;
    ForEachDiscEntry(
        [&](const CDISCDATA& disc, const DiscExtendedData& extended) {
            keepers.push_back({false, false, disc, extended});
            return true;
        },
        path);
    return keepers;
}

QString DiscNodeLabel(const CDISCDATA& disc) {
    if (disc.artist.isEmpty())
        return disc.title;
    if (disc.title.isEmpty())
        return disc.artist;
    return disc.artist + QStringLiteral(" - ") + disc.title;
}

QString TrackNodeLabel(int trackIndex, const QString& title) {
    // One-based and two digits: index 0 gives "01. ".
    return QString::asprintf("%02u. ", unsigned(trackIndex + 1)) + title;
}

bool ListedInEditor(const CDiscKeeper& keeper) {
    // Only entries with more than one track and a non-empty label are listed.
    return keeper.TrackCount() > 1 && !DiscNodeLabel(keeper.disc).isEmpty();
}

bool SaveDiscKeepers(std::vector<CDiscKeeper>& keepers, QString* error, const QString& path) {
    for (CDiscKeeper& k : keepers) {
        if (!k.changed)
            continue;
        const bool written = k.deleted ? DeleteDiscEntry(k.disc.localId, error, path)
                                       : SaveDiscEntry(k.disc, k.extended, error, path);
        // Stops at the first failure; keepers written before it have changed cleared, so a retry
        // writes only the failing one and those after it.
        if (!written)
            return false;
        k.changed = false;
    }
    return true;
}

} // namespace vx
