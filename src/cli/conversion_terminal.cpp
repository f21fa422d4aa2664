/*
 * Reports the progress of a multi-file conversion on one output stream, either as JSON lines with
 * one event per call or as text. In text style on a terminal, progress bars are redrawn in place.
 * The callbacks NamesChanged, FileStarted, Progress, FileDone, FileFailed, SourceKept and Finished
 * share running_ (keyed by file index), total_ and finished_. Before a text line is written,
 * clearBars moves the cursor back over the bars drawn last and erases them; drawBars then draws
 * them again below it, counting the lines in barsShown_. A file's names come from NamesChanged,
 * and Progress ignores any index that has no entry in running_.
 */
#include "cli/conversion_terminal.h"

#include <QJsonObject>
#include <algorithm>
#include <unistd.h>

#include "cli/json_output.h"
#include "cli/terminal_text.h"
#include "naming/path_helpers.h"

namespace vx::cli {
namespace {

// Every name and message printed by this class passes through here. Escaping control characters
// keeps text from file names from moving the cursor and spoiling the bar redraw.
QByteArray shown(const QString& text) {
    return EscapeControlCharacters(text).toUtf8();
}

// Rounds to the nearest cell and clamps to the width. At 37.5% of 20 cells, 7.5 + 0.5 gives 8
// filled cells and 12 dots. Values below 0 or above 100 give an empty or a full bar.
QString bar(double percent, int width) {
    const int filled = std::clamp(static_cast<int>(percent * width / 100.0 + 0.5), 0, width);
    return QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
}

// Clamps to 0–100, truncates, and right-aligns in three places, so 7.9 becomes "  7%".
QString percentText(double percent) {
    return QStringLiteral("%1%").arg(static_cast<int>(std::clamp(percent, 0.0, 100.0)), 3);
}

} // namespace

// tty_ is fixed at construction, so bars are drawn only when out refers to a terminal.
ConversionTerminal::ConversionTerminal(Style style, FILE* out, int fileCount)
    : style_(style), out_(out), tty_(isatty(fileno(out)) != 0), fileCount_(fileCount) {}

// Clears the bars, prints the line, then redraws, so text scrolls above the bars and the bars stay
// at the bottom.
void ConversionTerminal::printLine(const QString& text) {
    clearBars();
    std::fprintf(out_, "%s\n", shown(text).constData());
    drawBars();
    std::fflush(out_);
}

// barsShown_ is the number of lines drawn last time; two running files plus the total line make 3,
// so the cursor moves up three lines. Resetting it to 0 makes a second call do nothing.
void ConversionTerminal::clearBars() {
    if (barsShown_ == 0)
        return;
    // Up to the first bar line, then clear to the end of the screen.
    std::fprintf(out_, "\r\033[%dA\033[J", barsShown_);
    barsShown_ = 0;
}

// Other styles and non-terminals draw nothing and leave barsShown_ at 0, so clearBars does nothing
// for them too. There is one line per running file in index order, then the total line.
void ConversionTerminal::drawBars() {
    if (style_ != Style::Text || !tty_)
        return;
    for (const auto& [index, r] : running_) {
        std::fprintf(out_, "[%s] %s  %s\n", bar(r.percent, 20).toUtf8().constData(),
                     percentText(r.percent).toUtf8().constData(),
                     shown(ExtractFileNamePart(r.input, false)).constData());
        ++barsShown_;
    }
    std::fprintf(out_, "total [%s] %s  %d of %d file(s)\n", bar(total_, 20).toUtf8().constData(),
                 percentText(total_).toUtf8().constData(), finished_, fileCount_);
    ++barsShown_;
}

void ConversionTerminal::NamesChanged(int fileIndex, const QString& input, const QString& output,
                                      bool deleteAndRename) {
    Running& r = running_[fileIndex];
    r.input = input;
    // With deleteAndRename, the output shown is the input without its extension plus the output's
    // extension.
    r.output = deleteAndRename ? StripFileExtension(input) + GetFileExtension(output) : output;
}

void ConversionTerminal::FileStarted(int fileIndex) {
    const Running& r = running_[fileIndex];
    if (style_ == Style::Json) {
        std::fprintf(out_, "%s\n",
                     JsonLine({{"event", "started"},
                               {"file", fileIndex},
                               {"input", r.input},
                               {"output", r.output}})
                         .constData());
        std::fflush(out_);
    } else if (style_ == Style::Text && tty_) {
        clearBars();
        drawBars();
        std::fflush(out_);
    }
}

void ConversionTerminal::Progress(const JobProgress& progress) {
    total_ = progress.percent;
    // total_ is updated even when the file is not in running_, for example after it has ended.
    const int fileIndex = progress.part;
    const double percent = progress.partPercent;
    auto it = running_.find(fileIndex);
    if (it == running_.end())
        return;
    // Whole percents only: a redraw or an event per block would flood the terminal.
    if (static_cast<int>(percent) == static_cast<int>(it->second.percent))
        return;
    // The stored percent changes only when the whole percent changes, so the next comparison is
    // always against the last percent shown.
    it->second.percent = percent;
    if (style_ == Style::Json) {
        std::fprintf(out_, "%s\n",
                     JsonLine({{"event", "progress"},
                               {"file", fileIndex},
                               {"percent", static_cast<int>(percent)},
                               {"total", static_cast<int>(total_)}})
                         .constData());
        std::fflush(out_);
    } else if (style_ == Style::Text && tty_) {
        clearBars();
        drawBars();
        std::fflush(out_);
    }
}

void ConversionTerminal::fileEnded(int fileIndex, const char* event, const char* key,
                                   const QString& value, const QString& line) {
    // The input is copied before its entry is erased. finished_ counts both done and failed files
    // for the total line.
    const QString input = running_[fileIndex].input;
    running_.erase(fileIndex);
    ++finished_;
    if (style_ == Style::Json) {
        std::fprintf(out_, "%s\n",
                     JsonLine({{"event", event},
                               {"file", fileIndex},
                               {"input", input},
                               {QString::fromLatin1(key), value}})
                         .constData());
        std::fflush(out_);
    } else if (style_ == Style::Text) {
        // line gets the input as %1 and value as %2, for example "Converted: a.wav -> a.flac".
        // printLine redraws the bars; styles other than Text and Json print nothing here.
        printLine(line.arg(input, value));
    }
}

void ConversionTerminal::FileFailed(int fileIndex, const QString& error) {
    // In every style, quiet too: why a file failed is never left unsaid. Above the bars,
    // which the next line draws again below it.
    clearBars();
    // out_ is flushed before writing to stderr, so the clear sequence reaches the terminal before
    // the message when both streams share it.
    std::fflush(out_);
    std::fprintf(stderr, "vexcord-cli: %s: %s\n", shown(running_[fileIndex].input).constData(),
                 shown(error).constData());
    std::fflush(stderr);
    // In Text style the bars are drawn again inside fileEnded, through printLine.
    fileEnded(fileIndex, "failed", "error", error, QStringLiteral("Error: %1: %2"));
}

void ConversionTerminal::SourceKept(int fileIndex, const QString& source, const QString& why) {
    // In Json style the reason is an event on out_ and nothing goes to stderr. The file stays in
    // running_, because keeping the source does not end the file.
    if (style_ == Style::Json) {
        std::fprintf(
            out_, "%s\n",
            JsonLine(
                {{"event", "source-kept"}, {"file", fileIndex}, {"input", source}, {"why", why}})
                .constData());
        std::fflush(out_);
        return;
    }
    // Every style, quiet too: a reason never goes unsaid.
    clearBars();
    std::fflush(out_);
    std::fprintf(stderr, "vexcord-cli: %s: %s\n", shown(source).constData(),
                 shown(why).constData());
    drawBars();
    std::fflush(stderr);
}

void ConversionTerminal::FileDone(int fileIndex, const QString& output) {
    fileEnded(fileIndex, "done", "output", output, QStringLiteral("Converted: %1 -> %2"));
}

void ConversionTerminal::Finished(const JobEnd& end) {
    // Clearing running_ keeps any later redraw from showing stale bars. Every style except Json
    // prints the summary line, even when it is not a terminal.
    clearBars();
    running_.clear();
    if (style_ == Style::Json) {
        std::fprintf(out_, "%s\n",
                     JsonLine({{"event", "finished"},
                               {"converted", end.done},
                               {"failed", end.failed},
                               {"notConverted", end.notDone},
                               {"cancelled", end.outcome == JobOutcome::Stopped}})
                         .constData());
    } else {
        std::fprintf(out_, "%s\n", shown(end.line).constData());
    }
    std::fflush(out_);
}

} // namespace vx::cli
