#pragma once
// Shows a recording on a terminal: a bar for the phase being written, the total, and how
// full the write ring is, redrawn at every tick of the job; status lines and the
// read-back's verdicts as they come; or JSON events.

#include <QString>
#include <cstdio>
#include <mutex>

#include "writer/recording_job.h"

namespace vx::cli {

class BurnTerminal : public RecordingObserver {
public:
    enum class Style { Text, Json, Quiet };

    BurnTerminal(Style style, FILE* out);

    void StatusLine(const QString& text, StatusStyle style) override;
    void Progress(const JobProgress& progress) override;
    void Step(const JobStep& step) override;
    void TrackVerified(const TrackVerdict& verdict) override;
    void ReadBackEnded(bool allVerified, const QString& why) override;
    void Finished(const JobEnd& end) override;

private:
    void draw();
    void clearLine();

    Style style_;
    FILE* out_;
    bool tty_;
    std::mutex mutex_; // the job thread and its ticks both report
    JobProgress progress_;
    bool ranEmpty_ = false;
    bool lineOpen_ = false;
    QString phase_;
    QString lastPhase_;
};

} // namespace vx::cli
