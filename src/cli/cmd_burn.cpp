// vexcord-cli burn: records audio files as an audio CD in one session, optionally with
// CD-Text, and reads it back to compare.

#include <QFileInfo>
#include <map>

#include "cd/cdda_api.h"
#include "cd/device_table.h"
#include "cli/burn_terminal.h"
#include "cli/cli_command.h"
#include "cli/interrupt_watch.h"
#include "cli/recorder_access.h"
#include "platform/folders.h"
#include "writer/device_recording.h"
#include "writer/recording_job.h"

namespace vx::cli {
namespace {

// Each option is a member that the parser also holds, so one Flags object serves both as the
// parser and as the handles for reading values back.
struct Flags {
    QCommandLineParser parser;
    QCommandLineOption recorder = RecorderOption();
    QCommandLineOption speed{"speed", "Write speed: N for N x (see 'drive-info'), or max.", "N"};
    QCommandLineOption test{"test", "Test write: the drive goes through the motions, the disc "
                                    "stays blank."};
    QCommandLineOption cdText{"cdtext", "Write CD-Text (titles and performers)."};
    QCommandLineOption artist{"artist", "Album artist for CD-Text.", "A"};
    QCommandLineOption album{"album", "Album title for CD-Text.", "B"};
    QCommandLineOption title{"title", "Title of track N for CD-Text (repeatable).", "N=TEXT"};
    QCommandLineOption performer{"performer", "Performer of track N for CD-Text (repeatable).",
                                 "N=TEXT"};
    QCommandLineOption verify{"verify", "Read the disc back and compare every track."};
    QCommandLineOption eject{"eject", "Eject the disc at the end."};
    QCommandLineOption json{"json", "One JSON object per event."};
    QCommandLineOption quiet{"quiet", "Only the outcome."};

    Flags() {
        parser.setApplicationDescription(QStringLiteral(
            "Records WAV, MP3 and other audio files as an audio CD (session at once, a "
            "two-second pregap, no gaps between tracks). CD-Text titles come from the files' "
            "tags unless given."));
        parser.addPositionalArgument(QStringLiteral("files"),
                                     QStringLiteral("Audio files, in "
                                                    "disc order."),
                                     QStringLiteral("FILE..."));
        parser.addOptions({recorder, speed, test, cdText, artist, album, title, performer, verify,
                           eject, json, quiet});
    }
};

// "N=TEXT" pairs for tracks 1..count; false with the message printed.
bool trackTexts(const QStringList& values, int count, const char* option,
                std::map<int, QString>& out) {
    // The split is at the first '=', so the text may hold more of them: "3=A=B" gives track 3 the
    // text "A=B". A number that is missing, not an integer or outside 1..count fails. A repeated N
    // keeps the last text, cut to kCdTextFieldLength characters.
    for (const QString& v : values) {
        const qsizetype eq = v.indexOf(QLatin1Char('='));
        bool ok = false;
        const int n = v.left(eq).toInt(&ok);
        if (eq < 0 || !ok || n < 1 || n > count) {
            PrintError(QStringLiteral("--%1 takes N=TEXT with N a track from 1 to %2")
                           .arg(option)
                           .arg(count));
            return false;
        }
        out[n] = v.mid(eq + 1).left(kCdTextFieldLength);
    }
    return true;
}

// The album's text when every task has the same one (without regard to case), else empty.
QString common(const std::vector<RecordingTask>& tasks, QString CDWCWaveReader::*field) {
    const QString first = (*tasks.front().reader).*field;
    for (const RecordingTask& t : tasks)
        if (((*t.reader).*field).compare(first, Qt::CaseInsensitive) != 0)
            return {};
    return first;
}

bool chooseSpeed(const Flags& f, CDevice& d, int& kBps) {
    // kBps stays 0 when --speed is absent or "max". Write speeds are detected only when a number
    // is given; on a bad number, every speed from 255 down that the drive reports is listed.
    kBps = 0;
    const QString text = f.parser.value(f.speed);
    if (!f.parser.isSet(f.speed) || text == QLatin1String("max"))
        return true;
    bool ok = false;
    const int x = text.toInt(&ok);
    d.DetectWriteSpeeds();
    if (ok && x >= 1 && x <= 255 && d.GetWriteSpeed(x) > 0) {
        kBps = d.GetWriteSpeed(x);
        return true;
    }
    QStringList speeds;
    for (int n = 255; n >= 1; --n)
        if (d.GetWriteSpeed(n) > 0)
            speeds << QStringLiteral("%1").arg(n);
    PrintError(QStringLiteral("--speed must be max or one of the recorder's speeds: %1")
                   .arg(speeds.isEmpty() ? QStringLiteral("(none reported)") : speeds.join(", ")));
    return false;
}

int run(const QStringList& args) {
    Flags f;
    if (!ParseOrExplain(f.parser, args))
        return kExitUsage;
    const QStringList files = f.parser.positionalArguments();
    // This check runs before any file is opened, like the file count below, so a bad command line
    // costs no file access.
    if (f.parser.isSet(f.test) && f.parser.isSet(f.verify)) {
        PrintError(QStringLiteral("--test and --verify exclude each other: a test write writes "
                                  "nothing to read back"));
        return kExitUsage;
    }
    if (files.isEmpty() || files.size() > kMaxRecordedTracks) {
        PrintError(QStringLiteral("name from 1 to %1 audio files").arg(kMaxRecordedTracks));
        return kExitUsage;
    }
    std::vector<RecordingTask> tasks;
    for (const QString& file : files) {
        // A message that comes with a task is only a warning. Without a task, the run stops with a
        // usage exit.
        AddedFile added = OpenRecordingTask(QFileInfo(file).absoluteFilePath());
        if (!added.task) {
            PrintError(added.message);
            return kExitUsage;
        }
        if (!added.message.isEmpty())
            PrintError(QStringLiteral("warning: ") + added.message);
        tasks.push_back(std::move(*added.task));
    }
    std::map<int, QString> titles, performers;
    if (!trackTexts(f.parser.values(f.title), int(tasks.size()), "title", titles) ||
        !trackTexts(f.parser.values(f.performer), int(tasks.size()), "performer", performers))
        return kExitUsage;
    // The per-track overrides go into the readers before the album texts are derived, so
    // --performer values also take part in choosing the common album artist.
    for (const auto& [n, text] : titles)
        tasks[size_t(n - 1)].reader->title = text;
    for (const auto& [n, text] : performers)
        tasks[size_t(n - 1)].reader->artist = text;

    // A name that cannot be used is a usage error (2). A recorder that fails to open is a failure
    // (1).
    if (!RecorderNameUsable(f.parser.value(f.recorder)))
        return kExitUsage;
    CDevice* device = OpenRecorderForCommand(f.parser.value(f.recorder));
    if (!device)
        return kExitFailed;
    // Test-write support is checked only after opening, because the open device is asked.
    if (f.parser.isSet(f.test) && !device->CanTestWrite()) {
        PrintError(QStringLiteral("this recorder cannot test-write"));
        return kExitUsage;
    }
    int kBps = 0;
    if (!chooseSpeed(f, *device, kBps))
        return kExitUsage;
    // The disc must be both ready and recordable before the job is built. Either failure exits
    // with 1.
    const DiscProbe probe = ProbeDisc(*device);
    if (!probe.ready) {
        PrintError(QStringLiteral("No disc"));
        return kExitFailed;
    }
    if (!probe.recordable) {
        PrintError(QStringLiteral("Non-recordable Disc"));
        return kExitFailed;
    }

    RecordingRequest request;
    // recording and tasks live until run returns, which is after job.Wait(), so request.device and
    // the task pointers stay valid for the whole job. tasks is not changed after the pointers are
    // taken.
    DeviceRecording recording(*device);
    request.device = &recording;
    request.testWrite = f.parser.isSet(f.test);
    request.speedKBps = kBps;
    request.writeCdText = f.parser.isSet(f.cdText);
    request.albumTitle = f.parser.isSet(f.album) ? f.parser.value(f.album).left(kCdTextFieldLength)
                                                 : common(tasks, &CDWCWaveReader::album);
    request.albumArtist = f.parser.isSet(f.artist)
                              ? f.parser.value(f.artist).left(kCdTextFieldLength)
                              : common(tasks, &CDWCWaveReader::artist);
    for (RecordingTask& t : tasks)
        request.tasks.push_back(&t);
    // The job reads the disc back as its last phase, and ejects after that.
    if (f.parser.isSet(f.verify) && !request.testWrite)
        request.readBack = device;
    request.eject = f.parser.isSet(f.eject);

    // --json wins when both --json and --quiet are given.
    const auto style = f.parser.isSet(f.json)    ? BurnTerminal::Style::Json
                       : f.parser.isSet(f.quiet) ? BurnTerminal::Style::Quiet
                                                 : BurnTerminal::Style::Text;
    BurnTerminal observer(style, stdout);
    RecordingJob job(std::move(request), observer);
    {
        // Arm comes before Start and the watch outlives Wait, so its handler is in place for the
        // whole job.
        InterruptWatch watch;
        watch.Arm([&job] { job.RequestStop(); });
        job.Start();
        job.Wait();
    }
    return job.Outcome() == JobOutcome::Succeeded ? kExitOk : kExitFailed;
}

// This namespace-scope object's constructor adds the command to Commands() during static
// initialisation.
RegisterCommand reg({"burn", "record audio files as an audio CD", run});

} // namespace
} // namespace vx::cli
