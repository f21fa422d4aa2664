// vexcord-cli name: the relative file name a template gives for one track.

#include "app/settings.h"
#include "cli/cli_command.h"
#include "naming/file_naming.h"
#include "naming/output_paths.h"

namespace vx::cli {
namespace {

// Implements the name command. It builds a CSongInfo from the options and takes the template from
// --template, or else from the stored setting. It prints the relative path TrackRelativePath makes
// with the stored naming options. Nothing is read from a disc: fields not given stay empty, and
// the track number defaults to 1.
int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the relative file name a template makes for one track, with the stored "
        "replacement characters and name options."));
    // Every option here takes a value; the helper registers it with the parser and returns it for
    // the value lookups below.
    auto opt = [&](const char* name, const char* help, const char* value) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help),
                             QString::fromLatin1(value));
        parser.addOption(o);
        return o;
    };
    const auto tmpl = opt("template", "File-name template (default: the stored one).", "T");
    const auto artist = opt("artist", "Track artist.", "A");
    const auto album = opt("album", "Album.", "B");
    const auto title = opt("title", "Track title.", "T");
    const auto number = opt("number", "Track number (1-99).", "N");
    const auto year = opt("year", "Year.", "Y");
    const auto genre = opt("genre", "Genre.", "G");
    if (!ParseOptionsOnly(parser, args))
        return kExitUsage;

    auto settings = TSettings::OpenForProgramStart();
    CSongInfo song;
    song.artist = parser.value(artist);
    song.album = parser.value(album);
    song.title = parser.value(title);
    song.year = parser.value(year);
    song.genre = parser.value(genre);
    song.number = 1;
    // A number that does not parse or lies outside 1 to 99, such as 0 or 100, is a usage error.
    if (parser.isSet(number)) {
        bool ok = false;
        song.number = parser.value(number).toUInt(&ok);
        if (!ok || song.number < 1 || song.number > 99) {
            PrintError(QStringLiteral("--number must be from 1 to 99"));
            return kExitUsage;
        }
    }
    const QString fileTemplate =
        parser.isSet(tmpl) ? parser.value(tmpl) : settings->Read(codes::FileNameTemplate);
    // The rip's own path, shown in the template's notation with "\" between folders.
    QString path = TrackRelativePath(fileTemplate, song, LoadNamingOptions(*settings));
    // Each '/' becomes '\', so a/b prints as a\b.
    PrintLine(path.replace(QLatin1Char('/'), QLatin1Char('\\')));
    return kExitOk;
}

RegisterCommand reg({"name", "show the file name a template gives for a track", run});

} // namespace
} // namespace vx::cli
