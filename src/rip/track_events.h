#pragma once
// What one track of a job tells its observer, held until the job shows that track, and the
// end of the track. The reader and the encoders record from their threads; the job thread
// replays the calls in order, so the observer sees the tracks one after another and is
// called from the job thread only.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "rip/copy_job_observer.h"

namespace vx {

class TrackEvents final : public CopyJobObserver {
public:
    void StatusLine(const QString& text, StatusStyle style) override;
    void AppendStatus(const QString& text) override;
    void Step(const JobStep& step) override;
    void NewTrack(const NewTrackInfo& info) override;
    void Progress(const JobProgress& progress) override;
    void ShowTimes(const TimesInfo& times) override;
    void Finished(const JobEnd& end) override;

    // Ends the track with its status; the first end counts.
    void Complete(uint32_t status);
    bool Completed() const;
    uint32_t Status() const;

    // The job thread shows the track from now on. Until then its output keeps a temporary
    // name: a track the job never shows must not have replaced a file of the same name.
    void MarkShown();
    // Waits until the track is shown; false when abort comes first.
    bool WaitUntilShown(const std::atomic<bool>& abort);

    // Waits up to wait for calls or the end, and replays what has come to to. True once
    // the track has ended and all its calls were replayed.
    bool ReplayTo(CopyJobObserver& to, std::chrono::milliseconds wait);

private:
    // Progress, times and the step only matter as they stand now: a newer call replaces a
    // waiting one of its kind.
    enum class Kind { Other, Progress, Times, Step };
    using Call = std::function<void(CopyJobObserver&)>;
    void record(Kind kind, Call call);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<Kind, Call>> calls_;
    size_t replaceableFrom_ = 0; // calls before this index are not replaced
    JobStep step_;               // the last one recorded
    bool completed_ = false;
    bool shown_ = false;
    uint32_t status_ = 0;
};

} // namespace vx
