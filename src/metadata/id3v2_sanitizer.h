#pragma once
// Files we convert come from anywhere, and id3lib was not written for hostile tags. Before
// it sees an ID3v2 tag, the tag is rebuilt from the frames we read (text frames and
// comments) that lie wholly inside it: no extended header, no unsynchronisation, no
// compressed, encrypted or grouped frames, no padding. id3lib reads ID3v2.2 and ID3v2.3
// only, so ID3v2.4 tags become ID3v2.3 ones (UTF-8 text as UTF-16, TDRC's year as TYER).

#include <QByteArray>
#include <QByteArrayView>

namespace vx {

// The size of the ID3v2 tag (header, body and footer) that bytes start with, or 0 when
// they do not start with a well-formed ID3v2 header.
qsizetype Id3v2TagSize(QByteArrayView bytes);

// A clean copy of the ID3v2 tag at the start of bytes (which must hold all of it); empty
// when there is no such tag or none of its frames is worth keeping.
QByteArray SanitizedId3v2Tag(QByteArrayView bytes);

} // namespace vx
