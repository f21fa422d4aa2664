/*
 * Expands file-name templates. Each "<" is looked up in kPlaceholders, whose functions read the
 * track's values. The result is then lower-cased if requested, passed through reserved-character
 * replacement and removal, and has its folder separators tidied.
 */
#include "naming/file_naming.h"

namespace vx {
namespace {

struct Placeholder {
    const char* name; // lower case, with the closing ">"
    QString (*value)(const CSongInfo&);
};

// Artist and album fall back to the literal words "artist" and "album" when empty; the other
// fields may expand to nothing.
QString orWord(const QString& v, const char* word) {
    return v.isEmpty() ? QString::fromLatin1(word) : v;
}

// <number> is zero-padded to two digits: 3 gives "03", 12 gives "12".
const Placeholder kPlaceholders[] = {
    {"artist>", [](const CSongInfo& s) { return orWord(s.artist, "artist"); }},
    {"album>", [](const CSongInfo& s) { return orWord(s.album, "album"); }},
    {"title>", [](const CSongInfo& s) { return s.title; }},
    {"year>", [](const CSongInfo& s) { return s.year; }},
    {"genre>", [](const CSongInfo& s) { return s.genre; }},
    {"number>", [](const CSongInfo& s) { return QString::asprintf("%02u", s.number); }},
};

} // namespace

QString ExpandFileNameTemplate(const QString& fileTemplate, const CSongInfo& song,
                               const NamingOptions& options) {
    if (fileTemplate.isEmpty())
        return song.title;

    QString tmpl = fileTemplate;
    // Runs before substitution, so only the template's own slashes become folder separators; a "/"
    // inside a value is left for the later steps.
    tmpl.replace(QLatin1Char('/'), QLatin1Char('\\'));

    QString out;
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        // A "<" that is last, or that starts no known name, is copied as it stands. Name matching
        // ignores case, so "<Artist>" works.
        if (tmpl[i] != QLatin1Char('<') || i + 1 == tmpl.size()) {
            out += tmpl[i];
            continue;
        }
        bool matched = false;
        for (const Placeholder& p : kPlaceholders) {
            const QLatin1StringView name(p.name);
            if (tmpl.mid(i + 1, name.size()).toLower() == name) {
                out += p.value(song);
                i += name.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += tmpl[i];
    }

    // Lower-casing comes after substitution, so it also changes the inserted values.
    if (options.lowerCase)
        out = out.toLower();
    out = ReplaceReservedCharacters(out, options.convertSpaces, options.table);
    out = RemoveReservedCharacters(out);
    return TidyFolderSeparators(out);
}

} // namespace vx
