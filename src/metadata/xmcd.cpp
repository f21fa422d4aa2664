/*
 * Reads and writes xmcd disc records as plain text. GetXmcdField scans a reply line by line and
 * decodes escapes through appendDecoded, and DiscArtistOf, DiscAlbumOf and XmcdRevision all read
 * their values through it. WriteXmcdRecord builds a submission in two parts: first a comment
 * header with frame offsets, disc length, revision and disc id, then one WriteXmcdField call per
 * field. WriteXmcdField wraps long values and escapes line ends in the form the reader decodes.
 * kCategoryNames is the single table behind the category list and both category name mappings.
 */
#include "metadata/xmcd.h"

#include "metadata/freedb_identity.h"

namespace vx {

namespace {

// Line width at which WriteXmcdField starts a continuation line. The count includes the key, the
// "=" and each written character, with an escape counted as two.
constexpr int kMaxXmcdLineChars = 78;

// CR and LF both end a line, so a CR LF pair leaves an empty line between them, which no non-empty
// key can match.
bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Appends the value part of one line (from..end) with the escapes decoded.
void appendDecoded(QString& out, const QString& text, qsizetype from, qsizetype end) {
    // An escape is decoded only when both of its characters lie before end. A backslash that is
    // last on a line is therefore kept, and an escape never joins two lines. Any other backslash
    // is copied, and the character after it is handled on its own.
    for (qsizetype i = from; i < end; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < end) {
            const QChar next = text[i + 1];
            if (next == QLatin1Char('n')) {
                out += QLatin1String("\r\n");
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
}

// Pairs a category as the protocol spells it with the text shown to the user.
struct CategoryName {
    const char* category;
    const char* display;
};

// The order here is the order of FreedbCategories. Lookups in both directions are exact and
// case-sensitive.
constexpr CategoryName kCategoryNames[] = {
    {"blues", "Blues"},
    {"classical", "Classical"},
    {"country", "Country"},
    {"data", "Data"},
    {"folk", "Folk"},
    {"jazz", "Jazz"},
    {"misc", "Misc"},
    {"newage", "New Age"},
    {"reggae", "Reggae"},
    {"rock", "Rock"},
    {"soundtrack", "Soundtrack"},
};

} // namespace

QString GetXmcdField(const QString& reply, const QString& key) {
    QString value;
    // An empty key would match every line, so it gives an empty value.
    if (key.isEmpty())
        return value;
    // Only a key at the start of a line counts: a title that happens to hold the text
    // "TTITLE2=" must not become part of another field.
    for (qsizetype lineStart = 0; lineStart < reply.size();) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < reply.size() && !isLineEnd(reply[lineEnd]))
            ++lineEnd;
        // The key includes its "=", so "TTITLE1=" does not match a "TTITLE10=" line. Matching
        // lines are appended with nothing between them: "TTITLE0=Long" followed by "TTITLE0= name"
        // gives "Long name".
        if (lineEnd - lineStart >= key.size() &&
            QStringView(reply).mid(lineStart, key.size()) == key)
            appendDecoded(value, reply, lineStart + key.size(), lineEnd);
        // Steps over exactly one line-end character; the LF of a CR LF pair is then read as an
        // empty line.
        lineStart = lineEnd + 1;
    }
    return value;
}

namespace {

// Where DTITLE splits: the first " / ", else the first "/"; -1 when it has none.
qsizetype dtitleSeparator(const QString& dtitle, qsizetype& afterSeparator) {
    qsizetype at = dtitle.indexOf(QLatin1String(" / "));
    if (at >= 0) {
        afterSeparator = at + 3;
        return at;
    }
    at = dtitle.indexOf(QLatin1Char('/'));
    // With no "/" at all, at is -1 and afterSeparator is 0; callers check the return value before
    // using afterSeparator.
    afterSeparator = at + 1;
    return at;
}

} // namespace

QString DiscArtistOf(const QString& reply) {
    const QString dtitle = GetXmcdField(reply, QStringLiteral("DTITLE="));
    qsizetype after = 0;
    qsizetype end = dtitleSeparator(dtitle, after);
    if (end < 0)
        return dtitle;
    // Drops spaces and slashes before the split point. "A // B" contains no " / ", so it splits at
    // its first "/" (index 2), and trimming back over the space gives "A".
    while (end > 0 && (dtitle[end - 1] == QLatin1Char(' ') || dtitle[end - 1] == QLatin1Char('/')))
        --end;
    return dtitle.left(end);
}

QString DiscAlbumOf(const QString& reply) {
    const QString dtitle = GetXmcdField(reply, QStringLiteral("DTITLE="));
    qsizetype after = 0;
    if (dtitleSeparator(dtitle, after) < 0)
        return dtitle;
    // Skips spaces and slashes after the split point. For "A // B", after starts at 3, passes the
    // second "/" and the space, and the album is "B".
    while (after < dtitle.size() &&
           (dtitle[after] == QLatin1Char(' ') || dtitle[after] == QLatin1Char('/')))
        ++after;
    return dtitle.mid(after);
}

uint32_t XmcdRevision(const QString& reply) {
    // The value is the rest of the "# Revision: " comment line, trimmed, so "# Revision: 3 "
    // parses as 3. toUInt fails on empty or non-digit text, and that gives 0.
    const QString text = GetXmcdField(reply, QStringLiteral("# Revision: ")).trimmed();
    bool ok = false;
    const uint32_t revision = text.toUInt(&ok);
    return ok ? revision : 0;
}

const QStringList& FreedbCategories() {
    // Built once on the first call from kCategoryNames. Initialisation of a function-local static
    // runs only once, even when first calls happen at the same time, and every caller gets a
    // reference to the same list.
    static const QStringList list = [] {
        QStringList l;
        for (const CategoryName& c : kCategoryNames)
            l << QString::fromLatin1(c.category);
        return l;
    }();
    return list;
}

bool IsFreedbCategory(const QString& text) {
    return FreedbCategories().contains(text);
}

// Linear exact-match search. Unknown or differently cased text is returned as given, so "Rock"
// passed as a category stays "Rock".
QString CategoryDisplayName(const QString& category) {
    for (const CategoryName& c : kCategoryNames)
        if (category == QLatin1String(c.category))
            return QString::fromLatin1(c.display);
    return category;
}

// Reverse of CategoryDisplayName over the same table: "New Age" gives "newage". Any other text is
// returned unchanged.
QString CategoryFromDisplayName(const QString& displayName) {
    for (const CategoryName& c : kCategoryNames)
        if (displayName == QLatin1String(c.display))
            return QString::fromLatin1(c.category);
    return displayName;
}

void WriteXmcdField(QString& out, const QString& key, const QString& value) {
    out += key;
    out += QLatin1Char('=');
    // The key and "=" already on the line count toward the 78-character limit.
    int lineChars = static_cast<int>(key.size()) + 1;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // The width check runs before each character is written. A line therefore reaches 78
        // counted characters, or 79 when the last thing written is a two-character escape, and the
        // next character opens a new "key=" line that the reader joins back.
        if (lineChars >= kMaxXmcdLineChars) {
            out += QLatin1Char('\n');
            out += key;
            out += QLatin1Char('=');
            lineChars = static_cast<int>(key.size()) + 1;
        }
        // A CR directly before an LF writes nothing. The LF then writes the single "\n" escape,
        // which GetXmcdField decodes back to CR LF. A CR on its own is copied as it stands.
        if (c == QLatin1Char('\r') && i + 1 < value.size() && value[i + 1] == QLatin1Char('\n'))
            continue; // the LF that follows is escaped
        if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
            lineChars += 2;
        } else if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
            lineChars += 2;
        } else if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            // One character in two halves: a line never ends between them.
            out += c;
            out += value[++i];
            // The two halves of a surrogate pair count as one character toward the line width.
            ++lineChars;
        } else {
            out += c;
            ++lineChars;
        }
    }
    out += QLatin1Char('\n');
}

QString WriteXmcdRecord(const XmcdSubmission& disc, uint32_t discId, uint32_t revision) {
    QString out = QStringLiteral("# xmcd\n#\n# Track frame offsets:\n");
    // Each frame offset adds 150 frames (two seconds at 75 frames a second) to the track's LBA, so
    // a track starting at sector 0 is written as 150.
    for (uint32_t start : disc.trackStarts)
        out += QStringLiteral("#\t%1\n").arg(start + 150);
    // Disc length is whole seconds from the lead-out sector plus the same two seconds: lead-out
    // 150000 gives 150000 / 75 + 2 = 2002.
    out += QStringLiteral("#\n# Disc length: %1 seconds\n#\n").arg(disc.leadOut / 75 + 2);
    out += QStringLiteral("# Revision: %1\n").arg(revision);
    out += QStringLiteral("# Submitted via: %1 %2\n#\n")
               .arg(QLatin1String(freedb::kClientName), QLatin1String(freedb::kClientVersion));
    // Disc id as eight lower-case hex digits, zero-filled: 0x1a2b gives "00001a2b".
    out += QStringLiteral("DISCID=%1\n").arg(discId, 8, 16, QLatin1Char('0'));

    // When artist and album are equal, only one text is written. DiscArtistOf and DiscAlbumOf both
    // return a DTITLE without a separator whole, so that single text reads back as both.
    const bool sameText = disc.artist == disc.album;
    WriteXmcdField(out, QStringLiteral("DTITLE"),
                   sameText ? disc.artist : disc.artist + QStringLiteral(" / ") + disc.album);
    WriteXmcdField(out, QStringLiteral("DYEAR"), disc.year);
    WriteXmcdField(out, QStringLiteral("DGENRE"), disc.genre);
    // One TTITLE line is written per track start, numbered from 0. A missing title becomes an
    // empty value, so every track is still listed.
    for (size_t i = 0; i < disc.trackStarts.size(); ++i)
        WriteXmcdField(out, QStringLiteral("TTITLE%1").arg(i),
                       i < disc.titles.size() ? disc.titles[i] : QString());
    WriteXmcdField(out, QStringLiteral("EXTD"), disc.discExtended);
    // EXTT lines follow the same rule as TTITLE: one per track start, empty when extended has no
    // entry for that index.
    for (size_t i = 0; i < disc.trackStarts.size(); ++i)
        WriteXmcdField(out, QStringLiteral("EXTT%1").arg(i),
                       i < disc.extended.size() ? disc.extended[i] : QString());
    // PLAYORDER is always written with an empty value.
    out += QLatin1String("PLAYORDER=\n");
    return out;
}

} // namespace vx
