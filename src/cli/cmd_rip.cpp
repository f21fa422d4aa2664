// vexcord-cli rip: extracts tracks of a disc into tagged files with the saved options,
// which flags override for this run only.

#include "metadata/accuraterip_lookup.h"
#include <cstring>

#include "app/settings.h"
#include "cd/disc_load.h"
#include "cd/toc_block.h"
#include "cd/toc_reader.h"
#include "cli/cd_drive_access.h"
#include "cli/cli_command.h"
#include "cli/cli_freedb.h"
#include "cli/cli_sound.h"
#include "cli/encoder_choice.h"
#include "cli/interrupt_watch.h"
#include "cli/terminal_observer.h"
#include "cli/track_selection.h"
#include "encode/dsp_option_rules.h"
#include "encode/encoder_ids.h"
#include "encode/format_selection.h"
#include "encode/system_codecs.h"
#include "rip/copy_job.h"
#include "rip/external_command.h"
#include "rip/msf_field.h"

namespace vx::cli {
namespace {

// Keeps each option keyed by its last name, so lookups always use the long name ("output", never
// "o"); asking for an undeclared name makes std::map::at throw.
struct Flags {
    QCommandLineParser parser;
    std::map<QString, QCommandLineOption> options;

    // A null value name declares a switch that takes no argument.
    void add(const QStringList& names, const char* help, const char* value = nullptr) {
        QCommandLineOption o(names, QString::fromLatin1(help),
                             value ? QString::fromLatin1(value) : QString());
        parser.addOption(o);
        // emplace keeps the first option when a name is declared twice.
        options.emplace(names.last(), o);
    }
    bool isSet(const char* name) const {
        return parser.isSet(options.at(QString::fromLatin1(name)));
    }
    QString value(const char* name) const {
        return parser.value(options.at(QString::fromLatin1(name)));
    }
    QStringList values(const char* name) const {
        return parser.values(options.at(QString::fromLatin1(name)));
    }
};

// Only the rip-specific flags are declared here; run() then adds the device, disc-load and freedb
// options to the same parser.
void declare(Flags& f) {
    f.parser.setApplicationDescription(QStringLiteral(
        "Rips the audio tracks of a disc into files named, tagged and processed with the "
        "saved options; flags change them for this run only."));
    f.add({"o", "output"}, "Output folder.", "FOLDER");
    f.add({"t", "template"}, "File-name template.", "TEMPLATE");
    f.add({"e", "encoder"}, "Encoder: short id, index or name prefix (see 'encoders').", "ENCODER");
    f.add({"s", "subformat"}, "Subformat: index or name prefix.", "SUBFORMAT");
    f.add({"tracks"}, "Tracks to rip, e.g. 1,3-5 (default: every audio track).", "LIST");
    f.add({"mode"}, "Copy mode: on-the-fly, single or track-at-once.", "MODE");
    f.add({"read-mode"},
          "Read mode 0-4 (Normal, Audio Resync, Advanced Audio Resync, Error "
          "Recovery, Error Recovery & Repair).",
          "N");
    f.add({"speed"}, "Read speed, index into the drive's speed list.", "INDEX");
    f.add({"offset"}, "Read offset in samples (-5880..5880) for this run, instead of the drive's.",
          "N");
    f.add({"test-and-copy"}, "Read each track twice; a track whose two CRC32s differ fails.");
    f.add({"keep-damaged"},
          "Read modes 2-4: keep a track with sectors that never read right, with the best data "
          "read (it still counts as failed; default: setting d04).");
    f.add({"no-keep-damaged"}, "Read modes 2-4: such a track fails with no file.");
    f.add({"rereads"},
          "Read modes 2-4: reads of a damaged sector before it is given up on (1-1000; "
          "default: setting d05).",
          "N");
    f.add({"accuraterip"},
          "Check the tracks against the AccurateRip database (default: setting d02).");
    f.add({"no-accuraterip"}, "Do not check the tracks against AccurateRip.");
    f.add({"accuraterip-server"}, "AccurateRip server for this run (default: setting d01).",
          "HOST[:PORT]");
    f.add({"log"}, "Write a rip log beside the files (default: setting d03).");
    f.add({"no-log"}, "Write no rip log.");
    f.add({"normalize"}, "Normalise to this percentage (1-100).", "PERCENT");
    f.add({"fade-in"}, "Fade in over S seconds (s.t).", "S");
    f.add({"fade-out"}, "Fade out over S seconds (s.t).", "S");
    f.add({"strip-silence"}, "Delete leading and trailing silence.");
    f.add({"lead-silence"}, "Put S seconds of silence before each track (0.1-2.0).", "S");
    f.add({"trail-silence"}, "Put S seconds of silence after each track (0.1-2.0).", "S");
    f.add({"channel"}, "Copy only this channel into both: left or right.", "CHANNEL");
    f.add({"swap-channels"}, "Swap left and right.");
    f.add({"swap-bytes"}, "Swap the byte order of every sample.");
    f.add({"offsets"}, "Sectors added to each track's start and end (-150..150).", "START,END");
    f.add({"start"}, "Take each track from this point (mm:ss.ff), with --length.", "MM:SS.FF");
    f.add({"length"}, "Take this much of each track (mm:ss.ff), with --start.", "MM:SS.FF");
    f.add({"id3v1"}, "Write ID3 v1 tags.");
    f.add({"no-id3v1"}, "Write no ID3 v1 tags.");
    f.add({"id3v2"}, "Write ID3 v2 tags.");
    f.add({"no-id3v2"}, "Write no ID3 v2 tags.");
    f.add({"m3u"}, "Create an M3U playlist.");
    f.add({"exec"}, "Run this command after each track (<filename1>, <filename2>).", "COMMAND");
    f.add({"wait"}, "Wait for the command to complete.");
    f.add({"delete-output"}, "Delete the output file after the command.");
    f.add({"artist"}, "Artist of every track.", "A");
    f.add({"album"}, "Album.", "B");
    f.add({"year"}, "Year.", "Y");
    f.add({"genre"}, "Genre.", "G");
    f.add({"title"}, "Title of track N (repeatable).", "N=TEXT");
    f.add({"dry-run"}, "Print the output path of every selected track and stop.");
    f.add({"json"}, "One JSON object per event.");
    f.add({"quiet"}, "Only the final line.");
}

// Returns false so that callers can write "return fail(...)" in one step.
bool fail(const QString& message) {
    PrintError(message);
    return false;
}

// Applies the flags to the options; false (message printed) on a bad value.
bool applyFlags(const Flags& f, RipOptions& o) {
    // Only flags that are set overwrite the saved options. Checks run in order and stop at the
    // first bad value, leaving earlier fields already changed; run() then exits with a usage
    // error.
    if (f.isSet("output"))
        o.outputFolder = f.value("output");
    if (f.isSet("template"))
        o.fileTemplate = f.value("template");
    if (f.isSet("mode")) {
        const QString m = f.value("mode");
        if (m == QLatin1String("on-the-fly"))
            o.copyMode = CopyMode::OnTheFly;
        else if (m == QLatin1String("single"))
            o.copyMode = CopyMode::SingleFile;
        else if (m == QLatin1String("track-at-once"))
            o.copyMode = CopyMode::TrackAtOnce;
        else
            return fail(QStringLiteral("--mode must be on-the-fly, single or track-at-once"));
    }
    if (f.isSet("normalize")) {
        bool ok = false;
        const int p = f.value("normalize").toInt(&ok);
        // The bounds come from kMinNormPercent and kMaxNormPercent; a value that is not an integer
        // fails the same way.
        if (!ok || p < kMinNormPercent || p > kMaxNormPercent)
            return fail(QStringLiteral("--normalize must be a percentage from 1 to 100"));
        o.normalize = true;
        o.normalizePercent = uint32_t(p);
    }
    for (const char* name : {"fade-in", "fade-out"}) {
        if (!f.isSet(name))
            continue;
        const QString text = f.value(name);
        // Only the first character is checked here, so ".5", "-1" and an empty value are rejected
        // before the text reaches FadeTenthsFromText.
        if (text.isEmpty() || !text[0].isDigit())
            return fail(QStringLiteral("--%1 must be seconds such as 2.5").arg(name));
        // The conditional expressions choose which pair of fields, fade-in or fade-out, the
        // converted value goes into.
        const bool in = qstrcmp(name, "fade-in") == 0;
        (in ? o.fadeIn : o.fadeOut) = true;
        (in ? o.fadeInLength : o.fadeOutLength) = uint32_t(FadeTenthsFromText(text));
    }
    if (f.isSet("strip-silence"))
        o.stripSilence = true;
    for (const char* name : {"lead-silence", "trail-silence"}) {
        if (!f.isSet(name))
            continue;
        // -1 is passed as the fallback, so any negative result from SilenceTenthsFromText means
        // the text was rejected.
        const int tenths = SilenceTenthsFromText(f.value(name), -1);
        if (tenths < 0)
            return fail(QStringLiteral("--%1 must be seconds from 0.1 to 2.0").arg(name));
        if (qstrcmp(name, "lead-silence") == 0) {
            o.keepLeading = true;
            o.leadingSilence = uint32_t(tenths);
        } else {
            o.keepTrailing = true;
            o.trailingSilence = uint32_t(tenths);
        }
    }
    if (f.isSet("channel")) {
        const QString c = f.value("channel");
        if (c != QLatin1String("left") && c != QLatin1String("right"))
            return fail(QStringLiteral("--channel must be left or right"));
        o.copyOnlyChannel = true;
        // Channel 0 is left and channel 1 is right.
        o.channelIndex = c == QLatin1String("right") ? 1 : 0;
    }
    // The two flags must be given together: --start alone, or --length alone, is an error.
    if (f.isSet("start") != f.isSet("length"))
        return fail(QStringLiteral("--start and --length go together"));
    if (f.isSet("start")) {
        // Both texts are only validated here; the options keep them as the original strings.
        if (!ParseMsfField(f.value("start")) || !ParseMsfField(f.value("length")))
            return fail(QStringLiteral("--start and --length take mm:ss.ff"));
        o.setTrackRange = true;
        o.trackStart = f.value("start");
        o.trackLength = f.value("length");
    }
    // If either of the pair is given, the option becomes whether the positive flag is set. With
    // both given, the positive one wins, because this pair is not checked for conflict.
    if (f.isSet("id3v1") || f.isSet("no-id3v1"))
        o.id3v1 = f.isSet("id3v1");
    if (f.isSet("id3v2") || f.isSet("no-id3v2"))
        o.id3v2 = f.isSet("id3v2");
    if (f.isSet("m3u"))
        o.playlist = true;
    if (f.isSet("test-and-copy"))
        o.testAndCopy = true;
    // Unlike the ID3 pairs, giving both flags of this pair is rejected.
    if (f.isSet("keep-damaged") && f.isSet("no-keep-damaged"))
        return fail(QStringLiteral("--keep-damaged and --no-keep-damaged exclude each other"));
    if (f.isSet("keep-damaged") || f.isSet("no-keep-damaged"))
        o.keepDamaged = f.isSet("keep-damaged");
    if (f.isSet("rereads")) {
        bool ok = false;
        const uint32_t n = f.value("rereads").toUInt(&ok);
        // n must lie from 1 to kMaxRereads; a non-numeric or negative value fails toUInt.
        if (!ok || n < 1 || n > kMaxRereads)
            return fail(QStringLiteral("--rereads must be 1 to 1000"));
        o.rereads = n;
    }
    if (f.isSet("accuraterip") && f.isSet("no-accuraterip"))
        return fail(QStringLiteral("--accuraterip and --no-accuraterip exclude each other"));
    if (f.isSet("accuraterip") || f.isSet("no-accuraterip"))
        o.accurateRip = f.isSet("accuraterip");
    if (f.isSet("log") && f.isSet("no-log"))
        return fail(QStringLiteral("--log and --no-log exclude each other"));
    if (f.isSet("log") || f.isSet("no-log"))
        o.writeLog = f.isSet("log");
    if (f.isSet("accuraterip-server"))
        o.accurateRipServer = f.value("accuraterip-server");
    // The server is checked only when AccurateRip ends up on or a server was given. The flag's
    // value, already stored at the line above, wins; otherwise the saved server is used unless it
    // is empty, and then kDefaultArServer. The parsed address is not kept, so this only validates.
    if (o.accurateRip || f.isSet("accuraterip-server")) {
        ArServerAddress address;
        QString why;
        const QString server = f.isSet("accuraterip-server") || !o.accurateRipServer.isEmpty()
                                   ? o.accurateRipServer
                                   : QString::fromLatin1(kDefaultArServer);
        if (!ParseArServer(server, address, &why))
            return fail(QStringLiteral("the AccurateRip server: %1").arg(why));
    }
    // With --exec, the wait and delete choices become exactly the flags given, so a saved "wait"
    // is turned off when --wait is absent.
    if (f.isSet("exec")) {
        o.runCommand = true;
        o.command = f.value("exec");
        o.waitForCommand = f.isSet("wait");
        o.deleteOutput = f.isSet("delete-output");
    } else if (f.isSet("wait") || f.isSet("delete-output")) {
        return fail(QStringLiteral("--wait and --delete-output need --exec"));
    }
    return true;
}

// Per-drive overrides, applied to the job's options after they were read for the drive.
bool applyDriveFlags(const Flags& f, CSAVESETTINGS& s) {
    // Called on the job's own settings after BuildRipJob has filled them for the drive, so these
    // values replace the drive's saved ones for this run.
    if (f.isSet("read-mode")) {
        bool ok = false;
        const uint32_t m = f.value("read-mode").toUInt(&ok);
        // Values 0 to 4 map directly onto ReadMode by cast.
        if (!ok || m > 4)
            return fail(QStringLiteral("--read-mode must be 0 to 4"));
        s.readMode = static_cast<ReadMode>(m);
    }
    if (f.isSet("offset")) {
        bool ok = false;
        const int n = f.value("offset").toInt(&ok);
        // The bound comes from kMaxReadOffset.
        if (!ok || n < -kMaxReadOffset || n > kMaxReadOffset)
            return fail(QStringLiteral("--offset must be samples from -5880 to 5880"));
        s.readOffset = n;
    }
    if (f.isSet("swap-channels"))
        s.swapChannels = true;
    if (f.isSet("swap-bytes"))
        s.swapByteOrder = true;
    if (f.isSet("offsets")) {
        const QStringList parts = f.value("offsets").split(QLatin1Char(','));
        bool ok1 = false, ok2 = false;
        // For "-3,2": a = -3, b = 2. For "5" the missing second part is an empty string, so ok2 is
        // false; "1,2,3" fails the size check.
        const int a = parts.value(0).toInt(&ok1), b = parts.value(1).toInt(&ok2);
        if (parts.size() != 2 || !ok1 || !ok2 || a < -150 || a > 150 || b < -150 || b > 150)
            return fail(QStringLiteral("--offsets must be START,END with each from -150 to 150"));
        s.offsetsOn = true;
        s.startOffset = a;
        s.endOffset = b;
    }
    return true;
}

// --artist sets the disc artist and every row's artist. Each --title is applied in turn, so a
// later title for the same track replaces an earlier one.
bool applyMetadata(const Flags& f, TrackListModel& list) {
    if (f.isSet("artist")) {
        list.disc.artist = f.value("artist");
        for (TrackRow& row : list.rows)
            row.artist = f.value("artist");
    }
    if (f.isSet("album"))
        list.disc.album = f.value("album");
    if (f.isSet("year"))
        list.disc.year = f.value("year");
    if (f.isSet("genre"))
        list.disc.genre = f.value("genre");
    for (const QString& t : f.values("title")) {
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        bool ok = false;
        const uint32_t n = t.left(eq).toUInt(&ok);
        // N is the disc's track number, so with firstTrack 1, "3=Intro" addresses row index 2; N
        // below firstTrack yields no row.
        TrackRow* row =
            ok && n >= list.firstTrack ? list.RowOfTrackIndex(n - list.firstTrack) : nullptr;
        // Without '=' eq is -1, which is rejected here even when the whole text parses as a
        // number.
        if (eq < 0 || !row)
            return fail(QStringLiteral("--title takes N=TEXT with N a track of the disc"));
        row->caption = t.mid(eq + 1);
    }
    return true;
}

// The encoder, subformat and extension: a plug-in, or a system codec ("-e system" for the
// saved format, "-e system:TEXT" for the first format whose "codec: format" starts so).
bool chooseOutputFormat(const Flags& f, const TSettings& settings, const EncoderHost& encoders,
                        SystemCodecs& codecs, RipOptions& options, QString& extension) {
    // choice is empty when --encoder is absent. Giving --encoder resets the saved system-codec
    // choice and the subformat index, so a new encoder never inherits another encoder's subformat.
    const QString choice = f.value("encoder");
    if (f.isSet("encoder")) {
        options.windowsFormat =
            choice == QLatin1String("system") || choice.startsWith(QLatin1String("system:"));
        options.subformatIndex = 0;
    }
    // On the system-codec path --subformat is never consulted. The encoder index becomes
    // kWindowsFormatEncoder, and sound-card output is turned off.
    if (options.windowsFormat) {
        QString error;
        if (!ChooseSystemCodecFormat(choice, settings, codecs, error))
            return fail(error);
        codecs.GetAcmFormatNames(&options.encoderName, &options.subformatName);
        int containers = 0;
        extension = QString::fromUtf8(codecs.GetAcmFileFormat(&containers).extension);
        options.fileFormatName = extension;
        options.encoderIndex = kWindowsFormatEncoder;
        options.soundCard = false;
        return true;
    }
    if (f.isSet("encoder")) {
        QString error;
        auto e = ResolveEncoder(encoders, choice, &error);
        if (!e)
            return fail(error);
        options.encoderIndex = *e;
    }
    // A saved encoder index can point past the plug-ins loaded in this run, and that is reported
    // as an error.
    if (options.encoderIndex >= encoders.Table().size())
        return fail(QStringLiteral("no encoder %1 is loaded (see 'vexcord-cli encoders')")
                        .arg(options.encoderIndex));
    if (f.isSet("subformat")) {
        QString error;
        auto sub = ChooseSubformat(encoders, options.encoderIndex, f.value("subformat"), error);
        if (!sub)
            return fail(error);
        options.subformatIndex = *sub;
    }
    options.encoderName = EncoderNames(encoders).value(int(options.encoderIndex));
    options.subformatName =
        SubformatNames(encoders, options.encoderIndex).value(int(options.subformatIndex));
    options.soundCard = IsSoundCardEncoder(encoders, options.encoderIndex);
    const FileFormatInfo* fileFormat =
        PluginFileFormat(encoders, options.encoderIndex, int(options.subformatIndex), 0);
    // When the encoder and subformat give no file format, the extension is empty.
    extension = fileFormat ? QString::fromUtf8(fileFormat->extension) : QString();
    options.fileFormatName = extension;
    return true;
}

// Flags and the output format are checked before the drive is opened, so a usage error never
// touches the disc. Per-drive flags can only be applied once BuildRipJob has made the job.
int run(const QStringList& args) {
    Flags f;
    declare(f);
    const QCommandLineOption device = DeviceOption();
    f.parser.addOption(device);
    const DiscLoadCommandOptions loadOptions;
    const FreedbOptions freedbOptions;
    loadOptions.AddTo(f.parser);
    freedbOptions.AddTo(f.parser);
    if (!ParseOptionsOnly(f.parser, args))
        return kExitUsage;
    auto settings = TSettings::OpenForProgramStart();
    RipOptions options = LoadRipOptions(*settings);
    if (!applyFlags(f, options))
        return kExitUsage;
    std::set<uint32_t> tracks;
    if (f.isSet("tracks")) {
        QString error;
        tracks = ParseTrackSelection(f.value("tracks"), error);
        // An empty selection is how ParseTrackSelection reports a bad list, with its reason in
        // error.
        if (tracks.empty()) {
            PrintError(error);
            return kExitUsage;
        }
    }

    EncoderHost encoders;
    encoders.LoadEncoderPlugins();
    SystemCodecs systemCodecs;
    // The system codecs must be attached before chooseOutputFormat, which may pick one of them.
    encoders.SetSystemCodecs(&systemCodecs);
    QString extension;
    if (!chooseOutputFormat(f, *settings, encoders, systemCodecs, options, extension))
        return kExitUsage;

    OpenedDrive opened;
    CDDA_TOC toc;
    // A drive or TOC failure is an operational failure, not a usage error.
    if (!ReadDiscToc(f.parser.value(device), opened, toc))
        return kExitFailed;
    CDR& drive = *opened.drive;
    if (f.isSet("speed")) {
        bool ok = false;
        const int speed = f.value("speed").toInt(&ok);
        // Valid indices run from 0 to the size of the speed list minus one, so a drive that
        // reports no speeds rejects every index.
        if (!ok || speed < 0 || speed >= drive.SpeedLabels().size()) {
            PrintError(QStringLiteral("--speed must be an index into the drive's speeds (0 to %1)")
                           .arg(drive.SpeedLabels().size() - 1));
            return kExitUsage;
        }
        // Another speed still gives the same samples: the rip goes on.
        if (const int rc = drive.SetSpeed(speed); rc != 0)
            PrintError(QStringLiteral("warning: the drive refused speed %1 (%2, error %3); "
                                      "reading at the speed it chooses")
                           .arg(speed)
                           .arg(drive.SpeedLabels().value(speed))
                           .arg(rc));
    }

    DiscLoadOptions load;
    FreedbServerSettings server;
    // 60 is the default; freedbOptions.Read may replace it from the flags or the settings.
    int timeout = 60;
    if (!loadOptions.Read(f.parser, *settings, load) ||
        !freedbOptions.Read(f.parser, *settings, server, timeout))
        return kExitUsage;
    LoadedDisc loaded;
    LoadDiscForCommand(drive, toc, load, server, timeout, loaded);
    TrackListModel& list = loaded.list;
    if (!applyMetadata(f, list))
        return kExitUsage;
    // An empty set selects every row. With firstTrack 1 and --tracks 2-3, the rows with trackIndex
    // 1 and 2 are selected.
    for (TrackRow& row : list.rows)
        row.selected = tracks.empty() || tracks.count(list.firstTrack + row.trackIndex);
    // Only the largest selected number is compared with the TOC: on a disc of tracks 1 to 10,
    // "--tracks 4,12" is rejected.
    if (!tracks.empty() && *tracks.rbegin() > toc.lastTrack) {
        PrintError(
            QStringLiteral("the disc has tracks %1 to %2").arg(toc.firstTrack).arg(toc.lastTrack));
        return kExitUsage;
    }

    RipSetup setup = BuildRipJob(list, toc, options, *settings, drive.Name());
    if (setup.outcome == RipSetup::Outcome::Refused) {
        PrintError(setup.message);
        return kExitUsage;
    }
    if (setup.outcome == RipSetup::Outcome::Nothing) {
        PrintError(QStringLiteral("the disc has no audio track to rip"));
        return kExitFailed;
    }
    // Applied to the built job's settings, so --offset, --read-mode and the swaps override what
    // the job read for this drive.
    if (!applyDriveFlags(f, setup.job->save))
        return kExitUsage;

    // The dry run prints the path plus extension of each selected track, or the sound-card label
    // when output goes to the sound card. It returns before any audio is read.
    if (f.isSet("dry-run")) {
        for (const CTRACKINFO& t : setup.job->disc.tracks)
            if (t.selected)
                PrintLine(setup.job->save.soundCard ? QStringLiteral("Play via Soundcard")
                                                    : t.outputPath + extension);
        return kExitOk;
    }

    // --json takes precedence over --quiet.
    const auto style = f.isSet("json")    ? TerminalObserver::Style::Json
                       : f.isSet("quiet") ? TerminalObserver::Style::Quiet
                                          : TerminalObserver::Style::Text;
    TerminalObserver observer(style, stdout);
    CliSound sound;
    // env refers to locals declared before job, so job is destroyed first and never outlives them.
    CopyJobEnvironment env{drive, encoders, observer, *settings, &sound};
    std::unique_ptr<CopyJobCore> job = MakeCopyJob(std::move(setup.job), env, extension);
    {
        // Ctrl-C asks the job and the external commands to stop, also while the program
        // waits for the commands after the job.
        InterruptWatch watch;
        // The handler captures job by reference; job stays alive until run() returns.
        watch.Arm([&job] {
            job->RequestStop();
            StopExternalCommands();
        });
        // Wait blocks until the job has finished or stopped after RequestStop.
        job->Start();
        job->Wait();
        // The text styles print a status line only when the next one comes: after the
        // done line a failure goes to stderr.
        job->WaitForCommands([&](const QString& failure) {
            // In JSON mode the failure stays in the event stream on stdout instead of going to
            // stderr.
            if (style == TerminalObserver::Style::Json)
                observer.StatusLine(failure, StatusStyle::Plain);
            else
                PrintError(failure);
        });
    }
    WaitForExternalCommands();
    // The run succeeds only when the job succeeded and no after-track command failed.
    return job->Outcome() == JobOutcome::Succeeded && job->CommandFailures() == 0 ? kExitOk
                                                                                  : kExitFailed;
}

// Registers the rip command during static initialisation, like the recorder commands.
RegisterCommand reg({"rip", "rip the tracks of a disc into tagged files", run});

} // namespace
} // namespace vx::cli
