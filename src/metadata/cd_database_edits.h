#pragma once
// The CD database editor's entries: every valid entry of the file as it was read, with
// what the user changed and deleted, written back entry by entry in file order.

#include <vector>

#include "metadata/cd_database.h"

namespace vx {

// One entry in the editor.
struct CDiscKeeper {
    bool changed = false; // holds edits (or a deletion) the file does not have yet
    bool deleted = false;
    CDISCDATA disc;
    DiscExtendedData extended;

    int TrackCount() const { return int(disc.lastTrack - disc.firstTrack) + 1; }
};

std::vector<CDiscKeeper> LoadDiscKeepers(const QString& path = CdDatabasePath());

// "artist - title"; only the one that is not empty; empty when both are.
QString DiscNodeLabel(const CDISCDATA& disc);
// "%02u. title", numbered from 1.
QString TrackNodeLabel(int trackIndex, const QString& title);
// Entries of one track, and those without artist and title, are not listed.
bool ListedInEditor(const CDiscKeeper& keeper);

// Writes every changed entry in load order: a deleted one is removed from the file, any
// other replaces its section. Stops at the first that fails, with the reason in error; the
// entries written before it are no longer marked changed, so saving again writes the rest.
bool SaveDiscKeepers(std::vector<CDiscKeeper>& keepers, QString* error = nullptr,
                     const QString& path = CdDatabasePath());

} // namespace vx
