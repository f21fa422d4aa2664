// vexcord-cli db: the local CD database (list, show and delete entries).

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "cd/disc_ids.h"
#include "cli/cli_command.h"
#include "cli/json_output.h"
#include "metadata/cd_database.h"

namespace vx::cli {
namespace {

// Implements the db command. run parses one action word and an optional hexadecimal id. It then
// reads the local CD database through ForEachDiscEntry and reads the separate list of damaged
// entries. list prints every readable entry and then every damaged one, either as tab-separated
// lines or as one JSON array built from entryJson. show and delete look the id up among the
// readable entries first and fall back to the damaged list, so a damaged entry can be deleted but
// not shown. parseId and deleteEntry print their own errors and leave run to choose the exit code.
QJsonObject entryJson(const CDISCDATA& d, const DiscExtendedData& ext, bool full) {
    // Track numbers are inclusive, so firstTrack 1 and lastTrack 12 give 12 tracks; titles and
    // extended track texts are indexed from 0, not by track number.
    const uint32_t count = d.lastTrack - d.firstTrack + 1;
    QJsonObject o{{"id", FormatLocalDiscId(d.localId)},
                  {"artist", d.artist},
                  {"album", d.title},
                  {"genre", d.category},
                  {"year", d.year},
                  {"tracks", int(count)}};
    // The short form has no revision, notes or titles; list uses it for each entry.
    if (!full)
        return o;
    o["revision"] = qint64(d.revision);
    o["extended"] = ext.disc;
    QJsonArray titles;
    for (uint32_t i = 0; i < count; ++i) {
        QJsonObject t{{"trackIndex", int(i)}, {"title", d.titles[i]}};
        // Empty extended track text is left out of the object instead of appearing as an empty
        // string.
        if (!ext.tracks[i].isEmpty())
            t["extended"] = ext.tracks[i];
        titles.append(t);
    }
    o["titles"] = titles;
    return o;
}

// Takes at most eight hexadecimal characters, the form FormatLocalDiscId prints, so '1A2B3C4D'
// gives 0x1A2B3C4D. Text that is not hex, is longer than eight characters or parses to zero is
// refused with a hint. id is overwritten even when the text is refused.
bool parseId(const QString& text, uint32_t& id) {
    bool ok = false;
    id = text.toUInt(&ok, 16);
    if (!ok || id == 0 || text.size() > 8) {
        PrintError(
            QStringLiteral("'%1' is not a disc id (hexadecimal, as 'db list' shows)").arg(text));
        return false;
    }
    return true;
}

// Both the readable and the damaged path of delete end here; the database's error text follows the
// formatted id.
int deleteEntry(uint32_t id) {
    QString error;
    if (!DeleteDiscEntry(id, &error)) {
        PrintError(QStringLiteral("cannot delete disc %1: %2").arg(FormatLocalDiscId(id), error));
        return kExitFailed;
    }
    return kExitOk;
}

int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local CD database.\n"
                                                    "  list         every disc\n"
                                                    "  show ID      one disc with its titles\n"
                                                    "  delete ID    remove one disc"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOption(json);
    parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("list, show or delete"));
    if (!ParseOrExplain(parser, args))
        return kExitUsage;
    const QStringList pos = parser.positionalArguments();
    const QString action = pos.value(0);

    // Damaged entries are fetched once before the action is chosen, because list and show/delete
    // both consult them.
    const std::vector<DamagedDiscEntry> damaged = DamagedDiscEntries();
    if (action == QLatin1String("list") && pos.size() == 1) {
        QJsonArray all;
        ForEachDiscEntry([&](const CDISCDATA& d, const DiscExtendedData& ext) {
            if (parser.isSet(json))
                all.append(entryJson(d, ext, false));
            else // a tab in a title would shift the columns
                PrintLine(QStringLiteral("%1\t%2\t%3\t%4 tracks")
                              .arg(FormatLocalDiscId(d.localId), EscapeControlCharacters(d.artist),
                                   EscapeControlCharacters(d.title))
                              .arg(d.lastTrack - d.firstTrack + 1));
            // true keeps the walk going over every entry; the lookup further down returns false
            // once it has its match.
            return true;
        });
        // Damaged entries come after the readable ones; in JSON each carries only its id and a
        // damaged reason, not the entry fields.
        for (const DamagedDiscEntry& d : damaged) {
            if (parser.isSet(json))
                all.append(
                    QJsonObject{{"id", FormatLocalDiscId(d.localId)}, {"damaged", d.reason}});
            else
                PrintLine(QStringLiteral("%1\tdamaged entry: %2 (remove it with 'db delete %1')")
                              .arg(FormatLocalDiscId(d.localId), d.reason));
        }
        if (parser.isSet(json))
            PrintJson(all);
        return kExitOk;
    }

    // show and delete each need exactly one id after the action word; a missing or extra word is a
    // usage error.
    const bool show = action == QLatin1String("show") && pos.size() == 2;
    const bool remove = action == QLatin1String("delete") && pos.size() == 2;
    if (!show && !remove) {
        PrintError(QStringLiteral("expected 'list', 'show ID' or 'delete ID' (see --help)"));
        return kExitUsage;
    }
    uint32_t id = 0;
    if (!parseId(pos[1], id))
        return kExitUsage;
    bool found = false;
    CDISCDATA entry;
    DiscExtendedData extended;
    // Copies the matching entry and its extended data out of the callback so they outlive the
    // walk, then returns false to stop at the first match.
    ForEachDiscEntry([&](const CDISCDATA& d, const DiscExtendedData& ext) {
        if (d.localId != id)
            return true;
        found = true;
        entry = d;
        extended = ext;
        return false;
    });
    const auto isDamaged = [&](const DamagedDiscEntry& d) { return d.localId == id; };
    const auto bad = std::find_if(damaged.begin(), damaged.end(), isDamaged);
    // An id that exists only on the damaged list can be deleted; show refuses it and prints the
    // reason and the delete command to run.
    if (!found && bad != damaged.end()) {
        if (remove)
            return deleteEntry(id);
        PrintError(QStringLiteral("the entry of disc %1 is damaged: %2; remove it with "
                                  "'vexcord-cli db delete %1'")
                       .arg(FormatLocalDiscId(id), bad->reason));
        return kExitFailed;
    }
    if (!found) {
        PrintError(
            QStringLiteral("no disc %1 in the local CD database").arg(FormatLocalDiscId(id)));
        return kExitFailed;
    }
    if (remove)
        return deleteEntry(id);
    if (parser.isSet(json)) {
        PrintJson(entryJson(entry, extended, true));
        return kExitOk;
    }
    PrintLine(QStringLiteral("Disc: %1").arg(FormatLocalDiscId(id)));
    PrintLine(QStringLiteral("Artist: %1").arg(entry.artist));
    PrintLine(QStringLiteral("Album: %1").arg(entry.title));
    PrintLine(QStringLiteral("Year: %1").arg(entry.year));
    PrintLine(QStringLiteral("Genre: %1").arg(entry.category));
    // A revision of 0 prints no freedb line.
    if (entry.revision > 0)
        PrintLine(QStringLiteral("freedb revision: %1").arg(entry.revision));
    // The bound lastTrack - firstTrack with <= prints each of the count tracks, numbered from 01
    // with two digits, so index 0 prints as '01.'.
    for (uint32_t i = 0; i <= entry.lastTrack - entry.firstTrack; ++i)
        PrintLine(
            QStringLiteral("%1. %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(entry.titles[i]));
    if (!extended.disc.isEmpty())
        PrintLine(QStringLiteral("Notes: %1").arg(extended.disc.trimmed()));
    return kExitOk;
}

// Registers run under the name db when this global is constructed, with the text shown in the
// command list.
RegisterCommand reg({"db", "list, show and delete entries of the local CD database", run});

} // namespace
} // namespace vx::cli
