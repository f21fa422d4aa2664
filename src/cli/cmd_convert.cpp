// vexcord-cli convert: converts audio files (and the audio files of folders) into the chosen
// format, several at once, with the converter page's saved options as defaults.

#include <QFileInfo>

#include "app/settings.h"
#include "cli/cli_command.h"
#include "cli/cli_sound.h"
#include "cli/conversion_terminal.h"
#include "cli/encoder_choice.h"
#include "cli/interrupt_watch.h"
#include "convert/conversion_run.h"
#include "convert/converter_model.h"
#include "encode/dsp_option_rules.h"
#include "encode/encoder_ids.h"
#include "encode/format_selection.h"
#include "encode/system_codecs.h"
#include "platform/folders.h"

namespace vx::cli {
namespace {

constexpr int kMaxJobs = 64;

struct Flags {
    QCommandLineParser parser;
    QCommandLineOption output{
        {"o", "output"}, "Output folder (default: beside each source).", "FOLDER"};
    QCommandLineOption encoder{{"e", "encoder"},
                               "Encoder: short id, index or name prefix (see 'encoders'), "
                               "or system[:FORMAT].",
                               "ENCODER"};
    QCommandLineOption subformat{
        {"s", "subformat"}, "Subformat: index or name prefix.", "SUBFORMAT"};
    QCommandLineOption normalize{"normalize", "Normalise to this percentage (1-100).", "PERCENT"};
    QCommandLineOption fadeIn{"fade-in", "Fade in over S seconds (s.t).", "S"};
    QCommandLineOption fadeOut{"fade-out", "Fade out over S seconds (s.t).", "S"};
    QCommandLineOption stripSilence{"strip-silence", "Delete leading and trailing silence."};
    QCommandLineOption deleteSource{"delete-source",
                                    "Delete each source file after it converted successfully."};
    QCommandLineOption jobs{"jobs", "Files converted at once, 1-64 (default: one per core).", "N"};
    QCommandLineOption json{"json", "One JSON object per event."};
    QCommandLineOption quiet{"quiet", "Only the final line."};

    Flags() {
        parser.setApplicationDescription(QStringLiteral(
            "Converts audio files into the chosen format. Folders add their supported files, "
            "subfolders included. Defaults come from the converter's saved options."));
        parser.addPositionalArgument(QStringLiteral("paths"), QStringLiteral("Files and folders."),
                                     QStringLiteral("FILE|FOLDER..."));
        parser.addOptions({output, encoder, subformat, normalize, fadeIn, fadeOut, stripSilence,
                           deleteSource, jobs, json, quiet});
    }
};

bool fail(const QString& message) {
    PrintError(message);
    return false;
}

// Only options given on the command line change the loaded settings. jobs keeps the caller's
// value, 0 in run, when --jobs is absent, and that 0 goes to setup.workers.
bool applyFlags(const Flags& f, ConverterOptions& o, int& jobs) {
    // Deleting sources is never a saved default on the command line: the flag is the
    // confirmation the converter page asks for.
    o.deleteSource = f.parser.isSet(f.deleteSource);
    // useOutputFolder follows --output on every run, so a saved output folder is used only when
    // --output names one again.
    o.useOutputFolder = f.parser.isSet(f.output);
    if (o.useOutputFolder) {
        o.outputFolder = QFileInfo(f.parser.value(f.output)).absoluteFilePath();
        if (o.outputFolder.isEmpty())
            return fail(QStringLiteral("--output needs a folder"));
    }
    if (f.parser.isSet(f.normalize)) {
        bool ok = false;
        // Setting both the switch and the percentage replaces a saved percentage even when
        // normalising was already on.
        const int p = f.parser.value(f.normalize).toInt(&ok);
        if (!ok || p < kMinNormPercent || p > kMaxNormPercent)
            return fail(QStringLiteral("--normalize must be a percentage from 1 to 100"));
        o.normalize = true;
        o.normalizePercent = p;
    }
    // Member pointers let one loop handle both fades. Only the first character is checked, so
    // "2.5" passes while ".5" and "" fail; the text is stored as given.
    const std::pair<const QCommandLineOption*, bool ConverterOptions::*> fades[] = {
        {&f.fadeIn, &ConverterOptions::fadeIn}, {&f.fadeOut, &ConverterOptions::fadeOut}};
    for (const auto& [option, flag] : fades) {
        if (!f.parser.isSet(*option))
            continue;
        const QString text = f.parser.value(*option);
        if (text.isEmpty() || !text[0].isDigit())
            return fail(QStringLiteral("--%1 must be seconds such as 2.5").arg(option->names()[0]));
        o.*flag = true;
        (option == &f.fadeIn ? o.fadeInText : o.fadeOutText) = text;
    }
    // This only turns stripping on; no option turns a saved setting off.
    if (f.parser.isSet(f.stripSilence))
        o.stripSilence = true;
    if (f.parser.isSet(f.jobs)) {
        bool ok = false;
        jobs = f.parser.value(f.jobs).toInt(&ok);
        if (!ok || jobs < 1 || jobs > kMaxJobs)
            return fail(QStringLiteral("--jobs must be from 1 to %1").arg(kMaxJobs));
    }
    return true;
}

// The encoder, subformat and the run's extension.
bool chooseFormat(const Flags& f, const TSettings& settings, EncoderHost& host,
                  SystemCodecs& codecs, ConverterOptions& o, QString& extension) {
    const QString choice = f.parser.value(f.encoder);
    // A system codec choice returns early, so --subformat is not read for it. The extension then
    // comes from the codec's file format, and the encoder becomes the ACM index with subformat 0.
    if (f.parser.isSet(f.encoder) && IsSystemCodecChoice(choice)) {
        QString error;
        if (!ChooseSystemCodecFormat(choice, settings, codecs, error))
            return fail(error);
        int containers = 0;
        extension = QString::fromUtf8(codecs.GetAcmFileFormat(&containers).extension);
        o.encoder = kAcmEncoderIndex;
        o.subformat = 0;
        return true;
    }
    if (f.parser.isSet(f.encoder)) {
        QString error;
        auto e = ResolveEncoder(host, choice, &error);
        if (!e)
            return fail(error);
        o.encoder = *e;
        // A new encoder resets the subformat, so a saved subformat belonging to another encoder is
        // not carried over.
        o.subformat = 0;
    }
    // This check also covers a saved encoder index beyond the loaded plugins.
    if (o.encoder >= host.Table().size())
        return fail(
            QStringLiteral("no encoder %1 is loaded (see 'vexcord-cli encoders')").arg(o.encoder));
    if (f.parser.isSet(f.subformat)) {
        QString error;
        auto sub = ChooseSubformat(host, o.encoder, f.parser.value(f.subformat), error);
        if (!sub)
            return fail(error);
        o.subformat = static_cast<int>(*sub);
    }
    // A saved or chosen subformat out of range falls back to 0. Example: a saved 5 with an encoder
    // of three subformats becomes 0.
    if (o.subformat < 0 || o.subformat >= SubformatNames(host, o.encoder).size())
        o.subformat = 0;
    const FileFormatInfo* format = PluginFileFormat(host, o.encoder, o.subformat, 0);
    // extension stays empty when the plugin gives no file format.
    extension = format ? QString::fromUtf8(format->extension) : QString();
    return true;
}

// Stops at the first bad path, with the earlier paths already added to the model. A folder is
// passed as both path and base. A broken symbolic link is neither a folder nor missing here, so it
// goes on to AddConverterFile.
bool addPaths(const QStringList& paths, ConverterModel& model) {
    if (paths.isEmpty())
        return fail(QStringLiteral("name at least one file or folder to convert"));
    for (const QString& given : paths) {
        const QFileInfo info(given);
        const QString path = info.absoluteFilePath();
        if (info.isDir()) {
            model.AddConverterFolder(path, path);
        } else if (!info.exists() && !info.isSymLink()) {
            return fail(QStringLiteral("no such file or folder: %1").arg(given));
        } else if (!model.AddConverterFile(path, QString())) {
            return fail(QStringLiteral("not a supported audio file: %1 (supported: %2)")
                            .arg(given, ConverterNameFilter(true)));
        }
    }
    return true;
}

int run(const QStringList& args) {
    Flags f;
    if (!ParseOrExplain(f.parser, args))
        return kExitUsage;
    // The saved converter options are the defaults that applyFlags overrides.
    auto settings = TSettings::OpenForProgramStart();
    ConverterOptions options = LoadConverterOptions(*settings);
    int jobs = 0;
    if (!applyFlags(f, options, jobs))
        return kExitUsage;

    EncoderHost host;
    host.LoadEncoderPlugins();
    SystemCodecs codecs;
    // host and codecs live until run returns, past conversion.Wait(), so setup.host and the
    // pointer given to SetSystemCodecs stay valid for the whole run.
    host.SetSystemCodecs(&codecs);
    QString extension;
    if (!chooseFormat(f, *settings, host, codecs, options, extension))
        return kExitUsage;

    ConverterModel model;
    if (!addPaths(f.parser.positionalArguments(), model))
        return kExitUsage;
    // When the paths add nothing the model can start on, the exit is 1 rather than the usage exit
    // 2.
    if (!model.CanStart()) {
        PrintError(QStringLiteral("no supported audio file was found"));
        return kExitFailed;
    }

    const auto style = f.parser.isSet(f.json)    ? ConversionTerminal::Style::Json
                       : f.parser.isSet(f.quiet) ? ConversionTerminal::Style::Quiet
                                                 : ConversionTerminal::Style::Text;
    // The task list is built from the final options, and its size goes to the observer.
    TEncoderTaskList list = model.BuildTaskList(options);
    ConversionTerminal observer(style, stdout, static_cast<int>(list.tasks.size()));

    ConversionSetup setup;
    setup.host = &host;
    setup.observer = &observer;
    setup.runExtension = extension;
    setup.companions = CompanionSuffixes(host, options.encoder);
    setup.workers = jobs;
    setup.programFolder = LibraryFolder();
    setup.copyFolder = UserRuntimeFolder();
    ConversionRun conversion;
    {
        InterruptWatch watch;
        // On a start error, the run returns before the stop handler is armed. Arm follows only a
        // successful start, and the watch lives until Wait returns.
        if (const QString error = conversion.StartConversion(std::move(list), setup);
            !error.isEmpty()) {
            PrintError(error);
            return kExitFailed;
        }
        // Ctrl-C abandons the running files.
        watch.Arm([&] { conversion.RequestStop(); });
        conversion.Wait();
    }
    // The sound plays after every run, whatever the outcome, when the PlaySound setting is on.
    CliSound sound;
    if (settings->Read(codes::PlaySound))
        sound.Play(settings->Read(codes::SoundFile));
    return conversion.Outcome() == JobOutcome::Succeeded ? kExitOk : kExitFailed;
}

// Registers the command during static initialisation, through RegisterCommand's constructor.
RegisterCommand reg({"convert", "convert audio files into another format", run});

} // namespace
} // namespace vx::cli
