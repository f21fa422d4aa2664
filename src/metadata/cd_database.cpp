/*
 * Reads and writes the CDPLAYER.INI text. FindSections splits the bytes into ranges at each "["
 * line, ParseSectionId reads the hex id from a header, ReadSection fills an entry from the
 * section's key map, and FormatSection writes an entry back. Readers load the file through
 * ReadBoundedFile with the size cap and skip sections whose numtracks is invalid. Save and Delete
 * edit the bytes inside RewriteFileUnderLock's callback, removing every section with the id; Save
 * then appends the new one.
 */
#include "metadata/cd_database.h"

#include <QHash>

#include "app/qt_safe_file.h"
#include "platform/folders.h"

namespace vx {

namespace {

const QString kVariousArtists = QStringLiteral("Various Artists");

// Both characters end a line, so CR LF leaves an empty line between, which has no "=" and is
// skipped.
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The section's lines as key (lower case, with its "=") → value; the first line wins.
QHash<QString, QString> sectionKeys(QByteArrayView section) {
    QHash<QString, QString> keys;
    qsizetype pos = 0;
    while (pos < section.size()) {
        qsizetype end = pos;
        while (end < section.size() && !isLineEnd(section[end]))
            ++end;
        const QByteArrayView line = section.sliced(pos, end - pos);
        const qsizetype eq = line.indexOf('=');
        // A line starting with "=" has no key and is ignored.
        if (eq > 0) {
            // The key keeps its "=" and is lowered, so "Title=" and "title=" are one key, and "1="
            // cannot match a key like "track1ext1=".
            const QString key = QString::fromUtf8(line.first(eq + 1)).toLower();
            if (!keys.contains(key))
                keys.insert(key, QString::fromUtf8(line.sliced(eq + 1)));
        }
        // Steps past a single line-end character; the other half of CR LF then forms an empty
        // line.
        pos = end + 1;
    }
    return keys;
}

// key0=, key1=, ... up to the first missing number, each line followed by CR LF.
QString multiLineValue(const QHash<QString, QString>& keys, const QString& key) {
    QString text;
    // Reading stops at the first gap: with discext0 and discext2 only discext0 is read.
    for (int n = 0;; ++n) {
        const auto it = keys.constFind(key + QString::number(n) + QLatin1Char('='));
        if (it == keys.constEnd())
            break;
        text += *it;
        text += QLatin1String("\r\n");
        // The length check counts the added CR LF, and the text is cut to kMaxExtendedChars.
        if (text.size() >= kMaxExtendedChars) {
            text.truncate(kMaxExtendedChars);
            break;
        }
    }
    return text;
}

// A value on one line: a line break inside would end it and start a line of its own.
QByteArray oneLine(const QString& text) {
    // UTF-8 multi-byte sequences never contain CR or LF bytes, so only real line breaks become
    // spaces.
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes)
        if (isLineEnd(c))
            c = ' ';
    return bytes;
}

void appendMultiLine(QByteArray& out, const QByteArray& key, const QString& text) {
    if (text.isEmpty())
        return;
    // CR LF and lone CR become LF, and one trailing LF is dropped, so "a\r\nb\r\n" as read back
    // writes key0=a and key1=b rather than gaining an empty line on every save.
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normalised.endsWith(QLatin1Char('\n')))
        normalised.chop(1);
    const QStringList parts = normalised.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < parts.size(); ++n)
        out += key + QByteArray::number(n) + '=' + parts[n].toUtf8() + "\r\n";
}

} // namespace

QString CdDatabasePath() {
    return QString::fromStdString(UserDataFolder()) + QStringLiteral("CDPLAYER.INI");
}

namespace cdplayer {

bool ValidTrackCount(uint32_t count) {
    return count >= 1 && count <= kMaxDiscTracks;
}

std::vector<SectionRange> FindSections(const QByteArray& file) {
    std::vector<SectionRange> sections;
    bool lineStart = true;
    qsizetype i = file.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (; i < file.size(); ++i) {
        const char c = file[i];
        if (isLineEnd(c)) {
            lineStart = true;
            continue;
        }
        // Blanks before the "[" leave lineStart set; those blanks end up in the previous section's
        // range.
        if (lineStart && (c == ' ' || c == '\t'))
            continue;
        if (lineStart && c == '[') {
            // The previous section ends at this "["; bytes before the first header belong to no
            // section.
            if (!sections.empty())
                sections.back().end = i;
            sections.push_back({i, file.size()});
        }
        lineStart = false;
    }
    return sections;
}

bool SectionHasId(QByteArrayView section, uint32_t localId) {
    // By number, so "[abc]" and "[0ABC]" name the disc the editor lists as ABC, and
    // deleting it removes what was listed.
    uint32_t id = 0;
    return ParseSectionId(section, id) && id == localId;
}

bool ParseSectionId(QByteArrayView section, uint32_t& localId) {
    if (section.isEmpty() || section[0] != '[')
        return false;
    uint32_t id = 0;
    qsizetype i = 1;
    // Digits may sit at positions 1 to 8; a ninth digit at position 9 rejects the header. "[0ABC]"
    // gives 0xABC.
    for (; i < section.size() && i <= 9; ++i) {
        const char c = section[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        if (i == 9)
            return false; // more than 8 digits
        id = (id << 4) | static_cast<uint32_t>(digit);
    }
    // "]" must follow the digits at once, so "[ABC ]" or "[]" fails, as does an id of 0.
    if (i >= section.size() || section[i] != ']' || id == 0)
        return false;
    localId = id;
    return true;
}

void ReadSection(QByteArrayView section, CDISCDATA& disc, DiscExtendedData& extended,
                 uint32_t& trackCount) {
    const QHash<QString, QString> keys = sectionKeys(section);
    auto value = [&](const QString& key) { return keys.value(key); };
    disc.artist = value(QStringLiteral("artist="));
    disc.title = value(QStringLiteral("title="));
    disc.category = value(QStringLiteral("category="));
    disc.year = value(QStringLiteral("year="));
    bool ok = false;
    // A missing or non-numeric revision or numtracks reads as 0.
    disc.revision = value(QStringLiteral("revision=")).trimmed().toUInt(&ok);
    if (!ok)
        disc.revision = 0;
    trackCount = value(QStringLiteral("numtracks=")).trimmed().toUInt(&ok);
    if (!ok)
        trackCount = 0;
    // All 99 titles and extended lines are read whatever numtracks says.
    for (int i = 0; i < kMaxDiscTracks; ++i) {
        disc.titles[i] = value(QString::number(i) + QLatin1Char('='));
        extended.tracks[i] = multiLineValue(keys, QStringLiteral("track%1ext").arg(i));
    }
    extended.disc = multiLineValue(keys, QStringLiteral("discext"));
}

QByteArray FormatSection(const CDISCDATA& disc, const DiscExtendedData& extended) {
    // The track count comes from the range, capped at 99: first 0, last 11 gives 12; a reversed
    // range writes 1.
    const uint32_t count =
        disc.lastTrack >= disc.firstTrack
            ? std::min<uint32_t>(disc.lastTrack - disc.firstTrack + 1, kMaxDiscTracks)
            : 1;
    QByteArray out;
    // Upper-case hex without leading zeros, which ParseSectionId reads back to the same id.
    out += '[' + QByteArray::number(disc.localId, 16).toUpper() + "]\r\n";
    out += "EntryType=1\r\n";
    // A compilation stores "Various Artists" as the artist and each title as "artist / title".
    out += "artist=" + oneLine(disc.compilation ? kVariousArtists : disc.artist) + "\r\n";
    out += "title=" + oneLine(disc.title) + "\r\n";
    out += "category=" + oneLine(disc.category) + "\r\n";
    out += "year=" + oneLine(disc.year) + "\r\n";
    // Revision 0 is left out; reading a missing revision gives 0 again.
    if (disc.revision > 0)
        out += "revision=" + QByteArray::number(disc.revision) + "\r\n";
    out += "numtracks=" + QByteArray::number(count) + "\r\n";
    for (uint32_t i = 0; i < count; ++i) {
        const QString title = disc.compilation
                                  ? disc.trackArtists[i] + QStringLiteral(" / ") + disc.titles[i]
                                  : disc.titles[i];
        out += QByteArray::number(i) + '=' + oneLine(title) + "\r\n";
    }
    appendMultiLine(out, "discext", extended.disc);
    for (uint32_t i = 0; i < count; ++i)
        appendMultiLine(out, "track" + QByteArray::number(i) + "ext", extended.tracks[i]);
    out += "\r\n\r\n";
    return out;
}

bool RemoveSections(QByteArray& file, uint32_t localId) {
    const std::vector<SectionRange> sections = FindSections(file);
    bool removed = false;
    // Removing from the last range backwards keeps the earlier ranges' offsets valid.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        if (SectionHasId(QByteArrayView(file).sliced(it->begin, it->end - it->begin), localId)) {
            file.remove(it->begin, it->end - it->begin);
            removed = true;
        }
    }
    return removed;
}

void ForEachSection(const QByteArray& file, const DiscEntryCallback& callback) {
    for (const SectionRange& range : FindSections(file)) {
        const QByteArrayView section =
            QByteArrayView(file).sliced(range.begin, range.end - range.begin);
        CDISCDATA disc;
        // Sections without a valid id are not entries.
        if (!ParseSectionId(section, disc.localId))
            continue;
        DiscExtendedData extended;
        uint32_t count = 0;
        ReadSection(section, disc, extended, count);
        if (!ValidTrackCount(count))
            continue;
        // The track range is rebuilt from numtracks, since the file stores only the count.
        disc.firstTrack = 0;
        disc.lastTrack = count - 1;
        if (!callback(disc, extended))
            return;
    }
}

} // namespace cdplayer

bool LoadDiscEntry(CDISCDATA& disc, DiscExtendedData& extended, const QString& path) {
    QByteArray bytes;
    // An unreadable file, or one beyond kMaxCdDatabaseBytes, counts as no entry.
    if (!ReadBoundedFile(path, kMaxCdDatabaseBytes, bytes, nullptr))
        return false;
    for (const cdplayer::SectionRange& range : cdplayer::FindSections(bytes)) {
        const QByteArrayView section =
            QByteArrayView(bytes).sliced(range.begin, range.end - range.begin);
        if (!cdplayer::SectionHasId(section, disc.localId))
            continue;
        // Read into a copy, so disc changes only when a valid section is found; the first valid
        // section with the id wins.
        CDISCDATA read = disc;
        DiscExtendedData readExtended;
        uint32_t count = 0;
        cdplayer::ReadSection(section, read, readExtended, count);
        if (!cdplayer::ValidTrackCount(count))
            continue; // damaged: as unknown to every reader as to the list
        disc = std::move(read);
        extended = std::move(readExtended);
        return true;
    }
    return false;
}

bool SaveDiscEntry(const CDISCDATA& disc, const DiscExtendedData& extended, QString* error,
                   const QString& path) {
    return RewriteFileUnderLock(
        path, kMaxCdDatabaseBytes,
        [&](QByteArray& bytes) {
            // Every section of the id goes, so duplicates collapse into the one appended below.
            cdplayer::RemoveSections(bytes, disc.localId);
            // A last line without its end would swallow the new header.
            if (!bytes.isEmpty() && !isLineEnd(bytes.back()))
                bytes += "\r\n";
            bytes += cdplayer::FormatSection(disc, extended);
            return true;
        },
        error);
}

bool DeleteDiscEntry(uint32_t localId, QString* error, const QString& path) {
    return RewriteFileUnderLock(
        path, kMaxCdDatabaseBytes,
        [&](QByteArray& bytes) { return cdplayer::RemoveSections(bytes, localId); }, error);
}

std::vector<DamagedDiscEntry> DamagedDiscEntries(const QString& path) {
    std::vector<DamagedDiscEntry> damaged;
    QByteArray bytes;
    if (!ReadBoundedFile(path, kMaxCdDatabaseBytes, bytes, nullptr))
        return damaged;
    for (const cdplayer::SectionRange& range : cdplayer::FindSections(bytes)) {
        const QByteArrayView section =
            QByteArrayView(bytes).sliced(range.begin, range.end - range.begin);
        CDISCDATA disc;
        if (!cdplayer::ParseSectionId(section, disc.localId))
            continue;
        DiscExtendedData extended;
        uint32_t count = 0;
        cdplayer::ReadSection(section, disc, extended, count);
        // Only an invalid numtracks marks an entry as damaged; the id was already accepted.
        if (!cdplayer::ValidTrackCount(count))
            damaged.push_back(
                {disc.localId, QStringLiteral("numtracks is missing or not a number from 1 to %1")
                                   .arg(kMaxDiscTracks)});
    }
    return damaged;
}

void ForEachDiscEntry(const DiscEntryCallback& callback, const QString& path) {
    QByteArray bytes;
    if (ReadBoundedFile(path, kMaxCdDatabaseBytes, bytes, nullptr))
        cdplayer::ForEachSection(bytes, callback);
}

} // namespace vx
