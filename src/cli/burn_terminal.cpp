/*
 * Renders a recording job's observer callbacks on a FILE: a redrawn progress line on a TTY, one
 * line per phase off a TTY, JSON lines, or only non-plain status in Quiet style. Progress only
 * stores the numbers; Step draws them, so there is one drawing per tick. mutex_ guards all of the
 * shared state. lineOpen_ records an unterminated bar line, which clearLine erases before other
 * output is printed.
 */
#include "cli/burn_terminal.h"

#include <QJsonObject>
#include <algorithm>
#include <unistd.h>

#include "cli/json_output.h"
#include "cli/terminal_text.h"

namespace vx::cli {
namespace {

// Example: 57% at width 20 gives 57 * 20 / 100 = 11 '#' and 9 '.'. The clamp keeps values outside
// 0-100 from giving a negative or oversized count.
QString bar(int percent, int width) {
    const int filled = std::clamp(percent * width / 100, 0, width);
    return QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
}

void printJson(FILE* out, const QJsonObject& o) {
    std::fprintf(out, "%s\n", JsonLine(o).constData());
    std::fflush(out);
}

} // namespace

BurnTerminal::BurnTerminal(Style style, FILE* out)
    : style_(style), out_(out), tty_(isatty(fileno(out)) != 0) {}

// Carriage return plus erase-to-end-of-line. It runs only when a bar line is open, so non-TTY
// output gets no escape codes.
void BurnTerminal::clearLine() {
    if (lineOpen_) {
        std::fprintf(out_, "\r\033[K");
        lineOpen_ = false;
    }
}

void BurnTerminal::StatusLine(const QString& text, StatusStyle style) {
    std::lock_guard lock(mutex_);
    if (style_ == Style::Json) {
        printJson(out_, {{"event", "status"},
                         {"text", text},
                         {"style", style == StatusStyle::Error     ? "error"
                                   : style == StatusStyle::Success ? "success"
                                                                   : "plain"}});
        return;
    }
    // Quiet style still prints error and success lines.
    if (style_ == Style::Quiet && style == StatusStyle::Plain)
        return;
    clearLine();
    std::fprintf(out_, "%s\n", EscapeControlCharacters(text).toUtf8().constData());
    std::fflush(out_);
}

void BurnTerminal::Progress(const JobProgress& progress) {
    std::lock_guard lock(mutex_);
    progress_ = progress;
    // Sticky: once any tick reports an empty ring, Finished reports it.
    ranEmpty_ = ranEmpty_ || progress.bufferRanEmpty;
}

// The job's tick ends with its step: one drawing per tick.
void BurnTerminal::Step(const JobStep& step) {
    std::lock_guard lock(mutex_);
    phase_ = step.text;
    draw();
}

void BurnTerminal::draw() {
    // The phase without its dots names the bar; a new phase starts a new line off a TTY.
    QString phase = phase_;
    // Trailing dots are stripped, so "Writing..." and "Writing" count as the same phase.
    while (phase.endsWith(QLatin1Char('.')))
        phase.chop(1);
    if (style_ == Style::Json) {
        if (phase != lastPhase_)
            printJson(out_, {{"event", "phase"}, {"text", phase}});
        lastPhase_ = phase;
        return;
    }
    if (style_ != Style::Text)
        return;
    if (!tty_) {
        if (phase != lastPhase_)
            std::fprintf(out_, "%s\n", phase.toUtf8().constData());
        lastPhase_ = phase;
        std::fflush(out_);
        return;
    }
    lastPhase_ = phase;
    const int track = static_cast<int>(progress_.partPercent);
    const int total = static_cast<int>(progress_.percent);
    std::fprintf(out_, "\r\033[K%-26s [%s] %3d%%  total [%s] %3d%%  ring %3d%%",
                 phase.toUtf8().constData(), bar(track, 20).toUtf8().constData(), track,
                 bar(total, 20).toUtf8().constData(), total,
                 int(std::max(0.0, progress_.bufferFill) * 100));
    lineOpen_ = true;
    std::fflush(out_);
}

void BurnTerminal::TrackVerified(const TrackVerdict& v) {
    std::lock_guard lock(mutex_);
    if (style_ == Style::Json) {
        printJson(
            out_,
            {{"event", "verify"}, {"track", v.track}, {"verified", v.verified}, {"text", v.text}});
        return;
    }
    clearLine();
    PrintLine(QStringLiteral("Track %1: %2").arg(v.track, 2, 10, QLatin1Char('0')).arg(v.text),
              out_);
    std::fflush(out_);
}

// Only a non-empty reason is printed; allVerified is not used.
void BurnTerminal::ReadBackEnded(bool, const QString& why) {
    if (!why.isEmpty())
        PrintError(why);
}

void BurnTerminal::Finished(const JobEnd& end) {
    std::lock_guard lock(mutex_);
    // In text styles, Finished only ends an open bar line and prints nothing more.
    clearLine();
    if (style_ == Style::Json)
        printJson(out_, {{"event", "ended"},
                         {"succeeded", end.outcome == JobOutcome::Succeeded},
                         {"ringRanEmpty", ranEmpty_}});
}

} // namespace vx::cli
