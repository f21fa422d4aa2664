#pragma once
// The xmcd disc record: reading fields out of a freedb read reply, and writing a record
// for a submission.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vx {

// The value of key ("DTITLE=", "TTITLE3=", "# Revision: ", ...) from every line that starts
// with it, joined in order; "\n" decodes to CR LF and "\\" to one backslash, any other
// backslash stays. A missing key gives an empty text.
QString GetXmcdField(const QString& reply, const QString& key);

// Artist and album of the DTITLE value "artist / album". The separator is " / "; a
// DTITLE without one splits at its first "/", and one without any "/" is both.
QString DiscArtistOf(const QString& reply);
QString DiscAlbumOf(const QString& reply);

// "# Revision: " as an unsigned number, 0 when missing or not a number.
uint32_t XmcdRevision(const QString& reply);

// The eleven freedb categories, in the order the category list shows them.
const QStringList& FreedbCategories();
bool IsFreedbCategory(const QString& text);
// newage → "New Age", rock → "Rock", ...; any other text maps to itself (exact match).
QString CategoryDisplayName(const QString& category);
QString CategoryFromDisplayName(const QString& displayName);

// One disc as submitted.
struct XmcdSubmission {
    std::vector<uint32_t> trackStarts; // start sector (LBA) of each track, in disc order
    uint32_t leadOut = 0;              // lead-out sector
    QString artist;
    QString album;
    QString year;
    QString genre;
    QString discExtended;
    std::vector<QString> titles;   // by track index
    std::vector<QString> extended; // by track index
};

// Appends "key=value" lines: a line is continued under the same key once it holds 78
// characters; LF and CR LF become "\n", a backslash "\\".
void WriteXmcdField(QString& out, const QString& key, const QString& value);

// The whole record, lines ended by LF.
QString WriteXmcdRecord(const XmcdSubmission& disc, uint32_t discId, uint32_t revision);

} // namespace vx
