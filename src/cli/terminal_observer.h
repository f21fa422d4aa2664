#pragma once
// Shows an extraction job on a terminal: a redrawn progress line on a TTY, one line per
// status otherwise, or one JSON object per event for scripts.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <mutex>

#include "rip/copy_job_observer.h"

namespace vx::cli {

class TerminalObserver : public CopyJobObserver {
public:
    enum class Style { Text, Json, Quiet };

    TerminalObserver(Style style, FILE* out);

    void StatusLine(const QString& text, StatusStyle style) override;
    void AppendStatus(const QString& text) override;
    void Step(const JobStep& step) override;
    void NewTrack(const NewTrackInfo& info) override;
    void Progress(const JobProgress& progress) override;
    void ShowTimes(const TimesInfo& times) override;
    void Finished(const JobEnd& end) override;
    void LogWritten(const RipLog& log, const QString& path) override;
    void TrackDone(const TrackResultInfo& result) override;

    // The status lines as they stand (what the dialog's list shows).
    QStringList StatusLines() const;

private:
    void json(const char* event, std::initializer_list<std::pair<const char*, QString>> fields);
    void jsonNumbers(const char* event, std::initializer_list<std::pair<const char*, double>> f);
    void printEvent(const QJsonObject& event);
    void finishLine(); // ends the current status line on the terminal
    void drawBar();

    mutable std::mutex mutex_;
    Style style_;
    FILE* out_;
    bool tty_;
    QStringList lines_;
    bool lineOpen_ = false; // the last status line may still grow
    JobProgress progress_;
    TimesInfo times_;
    QString step_;
};

} // namespace vx::cli
