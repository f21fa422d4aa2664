/*
 * Reports a rip job on a terminal in one of three styles, keeping lines_, progress_, times_ and
 * step_ under mutex_. In Text style a status line stays open until the next status line, a new
 * track, the end, or a non-empty append closes it. On a TTY a single progress line is redrawn in
 * place and erased before status text is written. Json writes one compact object per event. Quiet
 * prints only the final line, and every style reports failed tracks on stderr.
 */
#include "cli/terminal_observer.h"
#include "cli/json_output.h"
#include "rip/rip_log.h"

#include <QJsonObject>
#include <unistd.h>

#include "cli/terminal_text.h"
#include "rip/progress_text.h"

namespace vx::cli {
namespace {

// File names and status texts come from disc data: never raw control bytes on a terminal.
QByteArray shown(const QString& text) {
    // Used for everything printed as text; JSON events carry the unescaped text.
    return EscapeControlCharacters(text).toUtf8();
}

QString bar(double percent, int width) {
    // Rounded to the nearest cell and clamped: 37.5 percent of 20 cells is 7.5, which gives 8 '#'
    // and 12 '.'; values outside 0 to 100 give an empty or a full bar.
    const int filled = static_cast<int>(percent * width / 100.0 + 0.5);
    return QString(std::clamp(filled, 0, width), QLatin1Char('#')) +
           QString(width - std::clamp(filled, 0, width), QLatin1Char('.'));
}

} // namespace

TerminalObserver::TerminalObserver(Style style, FILE* out)
    : style_(style), out_(out), tty_(isatty(fileno(out)) != 0) {}

void TerminalObserver::json(const char* event,
                            std::initializer_list<std::pair<const char*, QString>> fields) {
    QJsonObject o{{QStringLiteral("event"), QString::fromLatin1(event)}};
    for (const auto& [k, v] : fields)
        o.insert(QString::fromLatin1(k), v);
    printEvent(o);
}

void TerminalObserver::jsonNumbers(const char* event,
                                   std::initializer_list<std::pair<const char*, double>> f) {
    QJsonObject o{{QStringLiteral("event"), QString::fromLatin1(event)}};
    for (const auto& [k, v] : f)
        o.insert(QString::fromLatin1(k), v);
    printEvent(o);
}

void TerminalObserver::printEvent(const QJsonObject& event) {
    std::fprintf(out_, "%s\n", JsonLine(event).constData());
    std::fflush(out_);
}

void TerminalObserver::finishLine() {
    if (style_ != Style::Text || !lineOpen_)
        return;
    // On a TTY the progress bar sits on the current row, so the carriage return and erase-line
    // clear it before the status text is written.
    if (tty_)
        std::fprintf(out_, "\r\033[K");
    std::fprintf(out_, "%s\n", shown(lines_.last()).constData());
    lineOpen_ = false;
    std::fflush(out_);
}

void TerminalObserver::drawBar() {
    if (style_ != Style::Text || !tty_)
        return;
    const QString line =
        QStringLiteral("track [%1] %2  total [%3] %4  %5  %6 left%7")
            .arg(bar(progress_.partPercent, 20), FormatPercent(progress_.partPercent),
                 bar(progress_.percent, 20), FormatPercent(progress_.percent),
                 FormatSpeed(times_.totalSpeed), FormatClock(times_.totalRemaining),
                 step_.isEmpty() ? QString() : QStringLiteral("  ") + step_);
    // No newline is written, so the next redraw or finishLine overwrites this row.
    std::fprintf(out_, "\r\033[K%s", shown(line).constData());
    std::fflush(out_);
}

void TerminalObserver::StatusLine(const QString& text, StatusStyle) {
    std::lock_guard lock(mutex_);
    finishLine();
    // Here the line is only recorded; in Text style it is printed when finishLine closes it.
    lines_ << text;
    lineOpen_ = true;
    if (style_ == Style::Json)
        json("status", {{"text", text}});
}

void TerminalObserver::AppendStatus(const QString& text) {
    std::lock_guard lock(mutex_);
    // An append that comes before any status line starts an empty line to append to.
    if (lines_.isEmpty())
        lines_ << QString();
    lines_.last() += text;
    if (style_ == Style::Json && !text.isEmpty())
        json("status-append", {{"text", text}});
    // A track's line is complete once its result is appended.
    if (style_ == Style::Text && !text.isEmpty())
        finishLine();
}

void TerminalObserver::Step(const JobStep& step) {
    std::lock_guard lock(mutex_);
    // Step percentages go only to JSON; the bar is redrawn only when the step text changes.
    const bool newText = step.text != step_;
    step_ = step.text;
    if (style_ == Style::Json) {
        if (newText && !step.text.isEmpty())
            json("filter", {{"text", step.text}});
        if (step.percent >= 0)
            jsonNumbers("filter-progress", {{"percent", double(step.percent)}});
    }
    if (newText)
        drawBar();
}

void TerminalObserver::NewTrack(const NewTrackInfo& info) {
    std::lock_guard lock(mutex_);
    finishLine();
    lines_ << info.statusLine;
    lineOpen_ = true;
    // The caption and file are printed at once, ahead of this track's status line, which stays
    // open.
    if (style_ == Style::Json)
        json("track",
             {{"caption", info.caption}, {"file", info.fileName}, {"text", info.statusLine}});
    else if (style_ == Style::Text && !tty_)
        std::fprintf(out_, "%s: %s\n", shown(info.caption).constData(),
                     shown(info.fileName).constData());
    else if (style_ == Style::Text)
        std::fprintf(out_, "\r\033[K%s: %s\n", shown(info.caption).constData(),
                     shown(info.fileName).constData());
}

void TerminalObserver::Progress(const JobProgress& progress) {
    std::lock_guard lock(mutex_);
    progress_ = progress;
    if (style_ == Style::Json)
        jsonNumbers("progress", {{"track", progress.partPercent}, {"total", progress.percent}});
    drawBar();
}

void TerminalObserver::ShowTimes(const TimesInfo& times) {
    std::lock_guard lock(mutex_);
    times_ = times;
    if (style_ == Style::Json)
        jsonNumbers("times", {{"trackElapsed", double(times.trackElapsed)},
                              {"trackSpeed", times.trackSpeed},
                              {"trackRemaining", double(times.trackRemaining)},
                              {"totalElapsed", double(times.totalElapsed)},
                              {"totalSpeed", times.totalSpeed},
                              {"totalRemaining", double(times.totalRemaining)}});
    drawBar();
}

void TerminalObserver::TrackDone(const TrackResultInfo& result) {
    // Whatever the style, quiet too: why a track failed is never left unsaid.
    if (result.status == 0)
        return;
    // Successful tracks (status 0) have already returned, without locking and without printing
    // anything.
    std::lock_guard lock(mutex_);
    // Flushing out_ first keeps the order when out_ and stderr go to the same terminal.
    std::fflush(out_); // what came before stays before it
    std::fprintf(stderr, "vexcord-cli: track %02u: %s\n", result.trackNumber,
                 shown(result.text).constData());
    std::fflush(stderr);
}

void TerminalObserver::LogWritten(const RipLog& log, const QString& path) {
    // Json takes the lock itself; the text branch calls StatusLine, which locks mutex_ on its own
    // and would deadlock if the lock were already held here.
    if (style_ == Style::Json) {
        std::lock_guard lock(mutex_);
        QJsonObject event = RipLogJson(log);
        event.insert("path", path);
        printEvent(event);
        return;
    }
    StatusLine(QStringLiteral("Rip log: %1").arg(path), StatusStyle::Plain);
}

void TerminalObserver::Finished(const JobEnd& end) {
    const QString& finalLine = end.line;
    std::lock_guard lock(mutex_);
    finishLine();
    lines_ << finalLine;
    // Quiet prints this final line too; only Text style on a TTY clears the bar first.
    if (style_ == Style::Json)
        json("done", {{"text", finalLine}});
    else if (style_ == Style::Text || style_ == Style::Quiet)
        std::fprintf(out_, "%s%s\n", tty_ && style_ == Style::Text ? "\r\033[K" : "",
                     shown(finalLine).constData());
    std::fflush(out_);
}

QStringList TerminalObserver::StatusLines() const {
    std::lock_guard lock(mutex_);
    // A copy is made under the lock, so callers can read it while the job keeps adding lines.
    return lines_;
}

} // namespace vx::cli
