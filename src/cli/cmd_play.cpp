// vexcord-cli play: plays a disc through the sound card, from a track to the end of the
// disc, with keys to pause, skip, seek and set the volume.

#include <atomic>
#include <cstdio>
#include <poll.h>
#include <unistd.h>
#include <utility>

#include "app/settings.h"
#include "app/value_codes.h"
#include "cli/cd_drive_access.h"
#include "cli/cli_command.h"
#include "cli/interrupt_watch.h"
#include "cli/play_terminal.h"
#include "playback/player_controller.h"
#include "playback/sound_card_player.h"

namespace vx::cli {
namespace {

using namespace std::chrono_literals;

// Implements the play command. run checks --track and --from, opens the drive and its table of
// contents, and builds one PlayerTrack row per TOC track. It hands the rows to a PlayerController
// that drives a SoundCardPlayer, which reports through a PlayerEventQueue. The main loop
// alternates between reading keys from a raw terminal, which become controller or player calls,
// and waiting up to 100 ms for a player event, which updates the shown position and decides when
// the loop ends. Each volume key moves the volume by kVolumeStep on a 0 to 65535 scale, and 4096
// is about 6%.
constexpr uint16_t kVolumeStep = 4096;

// Data tracks stay in as rows with data set, so row indices follow the TOC from firstTrack and
// each row's number is its track number.
std::vector<PlayerTrack> rowsOf(const CDDA_TOC& toc) {
    std::vector<PlayerTrack> rows;
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
        const CDDA_TOC_ENTRY& e = toc.entries[t];
        rows.push_back({static_cast<int>(t), e.startLba, e.lengthSectors,
                        (e.flags & CDDA_TRACK_FLAG_DATA) != 0});
    }
    return rows;
}

// Lists the output names AudioOut reports, one per line, without opening a drive.
int listOutputs() {
    for (const std::string& name : AudioOut::ListOutputs())
        PrintLine(QString::fromStdString(name));
    return kExitOk;
}

// What the command shows, on one line rewritten in place on a terminal, and a line per
// track otherwise.
class PlayLine {
public:
    // Whether out is a terminal is decided once; it chooses between rewriting one line and
    // printing a line per track.
    explicit PlayLine(FILE* out) : out_(out), tty_(isatty(fileno(out)) != 0) {}
    ~PlayLine() { Finish(); }
    // Ends the line in place, so that a message can follow.
    void Finish() {
        // A newline is written only when a status line is on screen, so calling Finish and then
        // the destructor prints just one.
        if (tty_ && shown_)
            std::fputs("\n", out_);
        shown_ = false;
    }
    void Show(int track, uint32_t played, uint32_t length, const QString& note) {
        const QString line = PlayStatusLine(track, played, length) + note;
        if (tty_) {
            // \r returns to the start of the line and ESC [K clears the rest of it, so a shorter
            // line leaves no stale characters.
            std::fprintf(out_, "\r\x1b[K%s", line.toUtf8().constData());
            std::fflush(out_);
            shown_ = true;
        } else if (track != lastTrack_) {
            std::fprintf(out_, "%s\n", line.toUtf8().constData());
            std::fflush(out_);
        }
        lastTrack_ = track;
    }

private:
    FILE* out_;
    bool tty_;
    bool shown_ = false;
    int lastTrack_ = -1;
};

int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the disc through the sound card, from a track to the end of the disc. Keys on a "
        "terminal: space pause/resume, n next, p previous, left/right 10 s back/forward, "
        "+/- volume, q quit."));
    const QCommandLineOption device = DeviceOption();
    const QCommandLineOption track(QStringLiteral("track"),
                                   QStringLiteral("The track to start with (default: the first "
                                                  "audio track)."),
                                   QStringLiteral("N"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("Where in that track to start."),
                                  QStringLiteral("MM:SS"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("The sound output, by a name --list-outputs "
                                                   "gives (default: the system's)."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption list(QStringLiteral("list-outputs"),
                                  QStringLiteral("List the sound outputs and exit."));
    parser.addOptions({device, track, from, output, list});
    if (!ParseOptionsOnly(parser, args))
        return kExitUsage;
    if (parser.isSet(list))
        return listOutputs();

    // 0 means --track was not given, and the first non-data row is chosen below.
    int startTrack = 0;
    if (parser.isSet(track)) {
        bool ok = false;
        startTrack = parser.value(track).toInt(&ok);
        if (!ok || startTrack < 1 || startTrack > 99) {
            PrintError(QStringLiteral("--track must be a track number from 1 to 99"));
            return kExitUsage;
        }
    }
    uint32_t startSectors = 0;
    if (parser.isSet(from)) {
        const auto parsed = ParsePlayTime(parser.value(from));
        if (!parsed) {
            PrintError(QStringLiteral("--from must be MM:SS, e.g. 01:30"));
            return kExitUsage;
        }
        startSectors = *parsed;
    }

    // Signals are blocked before the player's threads start, so none of them takes one.
    InterruptWatch interrupts;
    auto settings = TSettings::OpenForProgramStart();
    OpenedDrive opened;
    CDDA_TOC toc;
    if (!ReadDiscToc(parser.value(device), opened, toc))
        return kExitFailed;
    CDR& drive = *opened.drive;
    const std::vector<PlayerTrack> rows = rowsOf(toc);
    int row = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (startTrack ? rows[i].number == startTrack : !rows[i].data) {
            row = static_cast<int>(i);
            break;
        }
    if (row < 0) {
        PrintError(startTrack ? QStringLiteral("the disc has no track %1").arg(startTrack)
                              : QStringLiteral("the disc has no audio track"));
        // A requested track that is not on the disc is a usage error, while a disc without any
        // audio track is a failure.
        return startTrack ? kExitUsage : kExitFailed;
    }
    const PlayerTrack& first = rows[static_cast<size_t>(row)];
    if (first.data) {
        PrintError(QStringLiteral("track %1 is a data track").arg(first.number));
        return kExitUsage;
    }
    // startSectors is compared with the track's length, so a start at or past the end of the track
    // is refused before playback.
    if (startSectors >= first.length) {
        PrintError(QStringLiteral("--from lies beyond the end of track %1").arg(first.number));
        return kExitUsage;
    }

    const std::string outputName = parser.value(output).toStdString();
    bool fellBack = false;
    // Passed to the player to open its output. fellBack is set when no output was named and the
    // backend that opened is the null output, unless VEXCORD_AUDIO_OUT itself asks for null.
    const auto openOutput = [&](std::string* error) {
        AudioOut::Format format;
        format.device = outputName;
        auto out = AudioOut::Open(AudioOut::Backend::Auto, format, error);
        if (out && outputName.empty() && qEnvironmentVariable("VEXCORD_AUDIO_OUT") != "null" &&
            std::string(out->BackendName()) == AudioOut::kNullOutput)
            fellBack = true;
        return out;
    };
    PlayerEventQueue events;
    SoundCardPlayer player({&drive}, openOutput, &events);
    PlayerController controller(player);
    // Whether bytes are swapped comes from the drive's stored setting.
    controller.SetDrive(0, &drive, settings->Read(drive.Name(), codes::SwapByteOrder));
    controller.SetRows(rows);
    controller.PlayRowAt(row, startSectors);
    // If playback did not start, LastError holds the reason.
    if (!player.Playing()) {
        PrintError(QString::fromStdString(player.LastError()));
        return kExitFailed;
    }
    if (fellBack)
        PrintError(QStringLiteral("no sound output device; playing to the null output"));

    std::atomic<bool> interrupted{false};
    // The handler only sets a flag; the loop checks it on each turn and stops playback from this
    // thread.
    interrupts.Arm([&] { interrupted = true; });
    RawTerminal terminal(STDIN_FILENO);
    PlayKeyReader keys;
    PlayLine line(stdout);
    QString note;
    bool failed = false;
    bool quitting = false;
    // The position as the events have told it so far, not as the device has got since: a
    // line never runs ahead of the track it names.
    uint32_t position = startSectors;
    bool started = false;
    const auto show = [&] {
        const int current = controller.CurrentRow();
        if (current < 0)
            return;
        const PlayerTrack& t = rows[static_cast<size_t>(current)];
        line.Show(t.number, position, t.length,
                  controller.Display().pausePressed ? QStringLiteral("  paused") : note);
    };
    show();
    for (bool ended = false; !ended;) {
        if (terminal.Active()) {
            pollfd in{STDIN_FILENO, POLLIN, 0};
            // poll with a zero timeout only checks for pending input, so keys never block the
            // loop; events.Next provides the wait.
            if (poll(&in, 1, 0) > 0) {
                char buffer[64];
                const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
                // A failed or empty read feeds zero bytes, so the reader gets no keys from it.
                for (PlayKey key : keys.Feed(buffer, n > 0 ? size_t(n) : 0)) {
                    switch (key) {
                    case PlayKey::PauseResume:
                        // One key both pauses and resumes; Play(-1) resumes after a pause.
                        if (controller.Display().pausePressed)
                            controller.Play(-1);
                        else
                            controller.Pause();
                        break;
                    case PlayKey::Next:
                        controller.Next();
                        break;
                    case PlayKey::Previous:
                        controller.Previous();
                        break;
                    case PlayKey::Back:
                        controller.Rewind();
                        break;
                    case PlayKey::Forward:
                        controller.Forward();
                        break;
                    case PlayKey::VolumeUp:
                    case PlayKey::VolumeDown: {
                        const int step = key == PlayKey::VolumeUp ? kVolumeStep : -kVolumeStep;
                        // The volume is clamped to 0..65535, so 63000 plus 4096 gives 65535 and
                        // the note shows 65535*100/65535 = 100%.
                        const int volume = std::clamp(int(player.Volume()) + step, 0, 65535);
                        player.SetVolume(static_cast<uint16_t>(volume));
                        note = QStringLiteral("  volume %1%").arg(volume * 100 / 65535);
                        break;
                    }
                    case PlayKey::Quit:
                        quitting = true;
                        break;
                    }
                }
            }
        }
        // Stopping is retried on each turn for as long as the player still reports playing.
        if ((quitting || interrupted) && player.Playing())
            player.StopPlayback();
        // Waiting at most 100 ms means keys are checked about ten times a second when no events
        // arrive.
        const auto event = events.Next(100ms);
        if (!event) {
            // A pause or a stop before the thread ran leaves no event to wait for.
            if ((quitting || interrupted) && !player.Playing())
                ended = true;
            continue;
        }
        // The controller sees each event before run does, so it can move to the next row before
        // Playing or TrackFinished is handled here.
        controller.OnPlayerEvent(event->event, event->value);
        switch (event->event) {
        case PlayerEvent::Position:
            position = event->value;
            break;
        case PlayerEvent::Playing:
            // A track's start (a pause's end says 0); the first is where the command began.
            if (event->value != 0 && std::exchange(started, true))
                position = 0;
            break;
        case PlayerEvent::Stopped:
            ended = true;
            break;
        case PlayerEvent::Failed:
            failed = true;
            ended = true;
            break;
        case PlayerEvent::TrackFinished:
            ended = !player.Playing(); // that was the last track
            position = 0;              // the next one starts at its beginning
            break;
        default:
            break;
        }
        if (!ended)
            show();
    }
    // The status line is ended before any error message so the message starts on its own line.
    line.Finish();
    if (failed) {
        PrintError(QString::fromStdString(player.LastError()));
        return kExitFailed;
    }
    // Unreadable sectors give a failure exit even when playback ended without a Failed event.
    if (const uint32_t errors = player.ReadErrors()) {
        PrintError(QStringLiteral("%1 sector(s) could not be read and were played as silence")
                       .arg(errors));
        return kExitFailed;
    }
    return kExitOk;
}

RegisterCommand reg({"play", "play a disc through the sound card", run});

} // namespace
} // namespace vx::cli
