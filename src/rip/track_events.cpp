/*
 * Queues one track's observer calls as closures under a single mutex until the job thread replays
 * them in order. Progress, times and repeated-step calls replace a waiting call of the same kind,
 * but only among those queued after the last Other call. Other calls, Complete and MarkShown wake
 * the waiters on changed_.
 */
#include "rip/track_events.h"

namespace vx {

void TrackEvents::record(Kind kind, Call call) {
    {
        std::lock_guard lock(mutex_);
        bool replaced = false;
        if (kind != Kind::Other) {
            // The search starts at replaceableFrom_ so that a newer value never jumps ahead of a
            // status call. For example, with the queue [Progress, Other, Progress] and
            // replaceableFrom_ at 2, a new Progress replaces index 2, not index 0.
            for (size_t i = replaceableFrom_; i < calls_.size(); ++i)
                if (calls_[i].first == kind) {
                    calls_[i].second = std::move(call);
                    replaced = true;
                    break;
                }
        }
        if (!replaced)
            calls_.emplace_back(kind, std::move(call));
        if (kind == Kind::Other)
            replaceableFrom_ = calls_.size();
    }
    // Progress comes with every block; whoever shows it looks again within its own wait, so
    // only the other calls are worth a wake-up.
    if (kind == Kind::Other)
        changed_.notify_all();
}

void TrackEvents::StatusLine(const QString& text, StatusStyle style) {
    record(Kind::Other, [text, style](CopyJobObserver& o) { o.StatusLine(text, style); });
}
void TrackEvents::AppendStatus(const QString& text) {
    record(Kind::Other, [text](CopyJobObserver& o) { o.AppendStatus(text); });
}
void TrackEvents::Step(const JobStep& step) {
    // A new step is news every observer sees; only its bar matters just as it stands now.
    bool sameStep = false;
    {
        std::lock_guard lock(mutex_);
        sameStep = step.text == step_.text && step.stoppable == step_.stoppable;
        step_ = step;
    }
    record(sameStep ? Kind::Step : Kind::Other, [step](CopyJobObserver& o) { o.Step(step); });
}
void TrackEvents::NewTrack(const NewTrackInfo& info) {
    record(Kind::Other, [info](CopyJobObserver& o) { o.NewTrack(info); });
}
void TrackEvents::Progress(const JobProgress& progress) {
    record(Kind::Progress, [progress](CopyJobObserver& o) { o.Progress(progress); });
}
void TrackEvents::ShowTimes(const TimesInfo& times) {
    record(Kind::Times, [times](CopyJobObserver& o) { o.ShowTimes(times); });
}
void TrackEvents::Finished(const JobEnd& end) {
    record(Kind::Other, [end](CopyJobObserver& o) { o.Finished(end); });
}

void TrackEvents::Complete(uint32_t status) {
    {
        std::lock_guard lock(mutex_);
        // A later Complete changes neither the status nor the flag.
        if (completed_)
            return;
        completed_ = true;
        status_ = status;
    }
    changed_.notify_all();
}

bool TrackEvents::Completed() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

uint32_t TrackEvents::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void TrackEvents::MarkShown() {
    {
        std::lock_guard lock(mutex_);
        shown_ = true;
    }
    changed_.notify_all();
}

bool TrackEvents::WaitUntilShown(const std::atomic<bool>& abort) {
    std::unique_lock lock(mutex_);
    while (!shown_ && !abort.load())
        // An abort is noticed within this time; nobody signals it here.
        changed_.wait_for(lock, std::chrono::milliseconds(20));
    return shown_ && !abort.load();
}

bool TrackEvents::ReplayTo(CopyJobObserver& to, std::chrono::milliseconds wait) {
    std::deque<std::pair<Kind, Call>> calls;
    bool completed = false;
    {
        std::unique_lock lock(mutex_);
        // The queue is taken whole under the lock and replayed outside it, so observer calls never
        // block recorders. Resetting replaceableFrom_ keeps it within the now empty queue.
        changed_.wait_for(lock, wait, [&] { return !calls_.empty() || completed_; });
        calls.swap(calls_);
        replaceableFrom_ = 0;
        completed = completed_;
    }
    for (auto& [kind, call] : calls)
        call(to);
    if (!completed)
        return false;
    // True only when the end had already been seen and nothing new arrived during the replay;
    // otherwise the caller has to replay again.
    std::lock_guard lock(mutex_);
    return calls_.empty();
}

} // namespace vx
