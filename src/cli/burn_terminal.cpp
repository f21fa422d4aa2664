#include "cli/burn_terminal.h"

#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <unistd.h>

#include "cli/json_output.h"
#include "cli/terminal_text.h"

namespace vx::cli {
namespace {

QString bar(int percent, int width) {
    const int filled = std::clamp(percent * width / 100, 0, width);
    return QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
}

void printJson(FILE* out, const QJsonObject& o) {
    std::fprintf(out, "%s\n", JsonLine(o).constData());
    std::fflush(out);
}

} // namespace

BurnTerminal::BurnTerminal(Style style, FILE* out, bool testMode, int speedKBps)
    : style_(style), out_(out), tty_(isatty(fileno(out)) != 0), view_(testMode, speedKBps) {}

BurnTerminal::~BurnTerminal() {
    ended_ = true;
    if (poller_.joinable())
        poller_.join();
}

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
    if (style_ == Style::Quiet && style == StatusStyle::Plain)
        return;
    clearLine();
    std::fprintf(out_, "%s\n", EscapeControlCharacters(text).toUtf8().constData());
    std::fflush(out_);
}

void BurnTerminal::RingAttached(TBuffer& ring) {
    std::lock_guard lock(mutex_);
    ring_ = &ring;
    poller_ = std::thread([this] { pollLoop(); });
}

void BurnTerminal::pollLoop() {
    while (!ended_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRecordingTickMs));
        std::lock_guard lock(mutex_);
        const WriteProgress p = ring_->GetProgress();
        const double fill = ring_->FillLevel();
        draw(view_.Tick(p, ring_->Failed(), ring_->CancelRequested()), fill);
        if (ring_->RanEmpty())
            ranEmpty_ = true;
    }
}

void BurnTerminal::draw(const RecordingView& v, double fill) {
    // The phase without its dots names the bar; a new phase starts a new line off a TTY.
    QString phase = v.phaseText;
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
    std::fprintf(out_, "\r\033[K%-26s [%s] %3d%%  total [%s] %3d%%  ring %3d%%",
                 phase.toUtf8().constData(), bar(v.trackPercent, 20).toUtf8().constData(),
                 v.trackPercent, bar(v.totalPercent, 20).toUtf8().constData(), v.totalPercent,
                 int(fill * 100));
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

void BurnTerminal::ReadBackEnded(bool, const QString& why) {
    if (!why.isEmpty())
        PrintError(why);
}

void BurnTerminal::JobEnded(bool succeeded) {
    ended_ = true;
    if (poller_.joinable())
        poller_.join();
    std::lock_guard lock(mutex_);
    if (ring_ && ring_->RanEmpty())
        ranEmpty_ = true;
    clearLine();
    if (style_ == Style::Json)
        printJson(
            out_,
            {{"event", "ended"}, {"succeeded", succeeded}, {"ringRanEmpty", bool(ranEmpty_)}});
}

} // namespace vx::cli
