#pragma once
// The frames a song becomes, in their order: TIT2, TPE1, TALB, TYER, COMM, TCON, TRCK and,
// for the full tag, TCOP, WXXX, TENC. Empty texts and track 0 make no frame.

#include <QString>

#include <id3/tag.h>

#include "cd/records.h"

namespace vx {

struct Id3FrameChoice {
    // The genre as "(n)" from the genre table (nothing for names outside it), or as the
    // genre's own text.
    bool genreAsNumber = true;
    // TCOP, WXXX and TENC as well.
    bool fullTag = false;
    // For an ID3v1 tag: every text cut down to ISO-8859-1 (all that format holds) and no
    // track number above 255. Otherwise texts outside ISO-8859-1 go in UTF-16.
    bool id3v1 = false;
};

void AddSongFrames(ID3_Tag& tag, const CSongInfo& song, const Id3FrameChoice& choice);

// A URL as the ISO-8859-1 text a WXXX frame holds: characters beyond it are
// percent-encoded as UTF-8.
QByteArray UrlFieldBytes(const QString& url);

} // namespace vx
