#pragma once
// Shows a recording on a terminal: a bar for the phase being written, the total, and how
// full the write ring is, redrawn every 100 ms; status lines and the read-back's verdicts
// as they come; or JSON events.

#include <QString>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "writer/recording_job.h"
#include "writer/recording_progress.h"

namespace vx::cli {

class BurnTerminal : public RecordingObserver {
public:
    enum class Style { Text, Json, Quiet };

    BurnTerminal(Style style, FILE* out, bool testMode, int speedKBps);
    ~BurnTerminal() override;

    void StatusLine(const QString& text, StatusStyle style) override;
    void RingAttached(TBuffer& ring) override;
    void TrackVerified(const TrackVerdict& verdict) override;
    void ReadBackEnded(bool allVerified, const QString& why) override;
    void JobEnded(bool succeeded) override;

    // Whether the ring ever ran empty once writing had begun.
    bool RingRanEmpty() const { return ranEmpty_; }

private:
    void pollLoop();
    void draw(const RecordingView& view, double fill);
    void clearLine();

    Style style_;
    FILE* out_;
    bool tty_;
    RecordingProgressView view_;
    std::mutex mutex_;
    TBuffer* ring_ = nullptr;
    std::atomic<bool> ended_{false};
    std::atomic<bool> ranEmpty_{false};
    bool lineOpen_ = false;
    QString lastPhase_;
    std::thread poller_;
};

} // namespace vx::cli
