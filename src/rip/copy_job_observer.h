#pragma once
// What an extraction job tells whoever watches it: the progress dialogs, the command line,
// the tests. Calls come from the job's thread; a GUI marshals them to its own thread.

#include <QString>

namespace vx {

struct NewTrackInfo {
    QString caption;    // "Track 2 of 5 (Track 7)"
    QString fileName;   // output path with extension, "Play via Soundcard", or empty when unchanged
    QString statusLine; // "Extracting <title>..."
};

struct ProgressInfo {
    double trackPercent = 0;
    double totalPercent = 0;
};

struct TimesInfo {
    uint32_t trackElapsed = 0, trackRemaining = 0; // seconds
    double trackSpeed = 0;
    uint32_t totalElapsed = 0, totalRemaining = 0;
    double totalSpeed = 0;
};

class CopyJobObserver {
public:
    virtual ~CopyJobObserver() = default;
    virtual void ShowStatusLine(const QString& text) = 0; // a new status line
    virtual void AppendStatus(const QString& text) = 0;   // appended to the last line
    virtual void SetFilterStatus(const QString& text) = 0;
    virtual void SetFilterBar(int percent) = 0;
    virtual void NewTrack(const NewTrackInfo& info) = 0;
    virtual void ResetTrackTime() = 0;
    virtual void ShowProgress(const ProgressInfo& progress) = 0;
    virtual void ShowTimes(const TimesInfo& times) = 0;
    virtual void SetCancelEnabled(bool enabled) = 0;
    virtual void JobDone(const QString& finalLine) = 0;
};

} // namespace vx
