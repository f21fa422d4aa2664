/*
 * Reads song fields from a file's ID3v1 and ID3v2 tags. ReadId3Tags fetches the leading ID3v2 tag
 * and the trailing 128 bytes. ParseId3Tags loads each into its own id3lib tag, the ID3v2 one only
 * after sanitising. TakeFields then copies the frames found, first from version 1 and then from
 * version 2, so version 2 overwrites. Genre numbers become names, and the track number is taken
 * from version 2 before version 1.
 */
#include <QFile>

#include <id3/readers.h>
#include <id3/tag.h>

#include "metadata/genre_table.h"
#include "metadata/id3_tags.h"
#include "metadata/id3lib_text.h"
#include "metadata/id3v2_sanitizer.h"

namespace vx {
namespace {

constexpr qsizetype kId3v1Size = 128;

QString FrameText(const ID3_Tag& tag, ID3_FrameID id) {
    const ID3_Frame* frame = tag.Find(id);
    return frame ? FieldText(*frame, ID3FN_TEXT) : QString();
}

// The number at the start of text ("7", "7/12"), or -1 without one.
qint64 LeadingNumber(QStringView text) {
    qint64 value = -1;
    for (QChar c : text) {
        // Only ASCII digits count, and other Unicode digits stop the scan like any other
        // character; e.g. "7/12" gives 7 and "/7" gives -1.
        if (!c.isDigit() || c.unicode() > '9')
            break;
        value = std::max<qint64>(value, 0) * 10 + (c.unicode() - '0');
        // Beyond 32 bits the whole text counts as no number.
        if (value > 0xFFFFFFFFLL)
            return -1;
    }
    return value;
}

// "(17)" as ID3v1 refers to genres, or a bare "17".
int GenreNumberInText(const QString& text) {
    if (text.startsWith(QLatin1Char('('))) {
        const qsizetype close = text.indexOf(QLatin1Char(')'));
        if (close < 2)
            return -1;
        const QStringView digits = QStringView(text).sliced(1, close - 1);
        const qint64 n = LeadingNumber(digits);
        // The digits must fill the parentheses with no leading zero: "(17)" gives 17, while
        // "(017)", "(17a)" and "()" give -1; text after ")" is ignored.
        return n >= 0 && QString::number(n).size() == digits.size() && n < 256 ? int(n) : -1;
    }
    const qint64 n = LeadingNumber(text);
    // A bare number must be the whole text, so "17" gives 17 but "17 " and "017" give -1.
    return n >= 0 && QString::number(n) == text && n < 256 ? int(n) : -1;
}

void TakeFields(const ID3_Tag& tag, CSongInfo& song) {
    const auto take = [&tag](ID3_FrameID id, QString& field) {
        if (tag.Find(id))
            field = FrameText(tag, id);
    };
    take(ID3FID_TITLE, song.title);
    // The first of these frames present supplies the artist; later ones are not consulted.
    for (ID3_FrameID id : {ID3FID_LEADARTIST, ID3FID_BAND, ID3FID_CONDUCTOR, ID3FID_COMPOSER}) {
        if (tag.Find(id)) {
            song.artist = FrameText(tag, id);
            break;
        }
    }
    take(ID3FID_ALBUM, song.album);
    take(ID3FID_YEAR, song.year);
    take(ID3FID_CONTENTTYPE, song.genre);
    take(ID3FID_COMMENT, song.comment);
    if (tag.Find(ID3FID_CONTENTTYPE)) {
        const int number = GenreNumberInText(song.genre);
        // Numbers from 126 to 255 pass GenreNumberInText but leave the text as it was.
        if (number >= 0 && number < kGenreCount)
            song.genre = GenreName(number);
    }
}

// The track number, or -1 when the tag has none.
qint64 TrackNumber(const ID3_Tag& tag) {
    return tag.Find(ID3FID_TRACKNUM) ? LeadingNumber(FrameText(tag, ID3FID_TRACKNUM)) : -1;
}

} // namespace

bool ParseId3Tags(QByteArrayView head, QByteArrayView tail, CSongInfo& song) {
    // Each version in a tag object of its own: id3lib's merge of an ID3v1 tag into an
    // ID3v2 one mangles UTF-16 text. Version 2 wins where both have a field.
    ID3_Tag v1;
    if (tail.size() == kId3v1Size && tail.startsWith("TAG")) {
        ID3_MemoryReader reader(tail.data(), static_cast<ID3_Reader::size_type>(tail.size()));
        v1.Link(reader, ID3TT_ID3V1);
    }
    ID3_Tag v2;
    const QByteArray clean = SanitizedId3v2Tag(head);
    if (!clean.isEmpty()) {
        ID3_MemoryReader reader(clean.constData(),
                                static_cast<ID3_Reader::size_type>(clean.size()));
        v2.Link(reader, ID3TT_ID3V2);
    }
    TakeFields(v1, song);
    TakeFields(v2, song);
    qint64 track = TrackNumber(v2);
    if (track < 0)
        track = TrackNumber(v1);
    // No track frame, no leading number or a track of 0 all store 0.
    song.number = track > 0 ? static_cast<uint32_t>(track) : 0;
    return true;
}

bool ReadId3Tags(QIODevice& file, CSongInfo& song) {
    const qint64 fileSize = file.size();
    if (!file.seek(0))
        return false;
    QByteArray head = file.read(10);
    qsizetype tagSize = Id3v2TagSize(head);
    // A size beyond the limit or the file counts as no ID3v2 tag, so head is cut to nothing below.
    if (tagSize > kId3v2ReadLimit || tagSize > fileSize)
        tagSize = 0; // not read; the ID3v1 tag may still be there
    if (tagSize > head.size())
        head.append(file.read(tagSize - head.size()));
    if (head.size() < tagSize)
        return false;
    head.truncate(tagSize);

    QByteArray tail;
    // E.g. a 100-byte file without an ID3v2 tag has no room for 128 bytes, so tail stays empty and
    // no ID3v1 tag is parsed.
    if (fileSize - tagSize >= kId3v1Size) {
        if (!file.seek(fileSize - kId3v1Size))
            return false;
        tail = file.read(kId3v1Size);
        if (tail.size() != kId3v1Size)
            return false;
    }
    return ParseId3Tags(head, tail, song);
}

bool ReadId3Tags(const QString& filePath, CSongInfo& song) {
    QFile file(filePath);
    return file.open(QIODevice::ReadOnly) && ReadId3Tags(file, song);
}

} // namespace vx
