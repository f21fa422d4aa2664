#pragma once
// What every long job of the program (a rip, a conversion run, a recording) offers whoever
// starts it, and the events it reports, so one front end can watch any of them.

#include <QString>

namespace vx {

enum class JobOutcome { NotFinished, Succeeded, Failed, Stopped };

enum class StatusStyle { Plain, Error, Success };

struct JobProgress {
    double percent = 0;     // of the whole job
    double partPercent = 0; // of the part under way (a track, a file)
    int part = -1;          // that part's index; -1 when the job has no parts
    // How full the job's buffer between its source and its target is (0..1; -1: it has
    // none), and whether it has run empty since the target began taking from it.
    double bufferFill = -1;
    bool bufferRanEmpty = false;
};

// A step within the part under way, with a bar of its own ("Normalizing...", "Encoding...",
// "Writing Track 3"). Some steps cannot be stopped half-way.
struct JobStep {
    QString text;
    int percent = 0;
    bool stoppable = true;
};

struct JobEnd {
    JobOutcome outcome = JobOutcome::Succeeded;
    QString line;                          // the final status line; may be empty
    int done = 0, failed = 0, notDone = 0; // parts
};

class JobEvents {
public:
    virtual ~JobEvents() = default;
    virtual void StatusLine(const QString& text, StatusStyle style) = 0;
    virtual void Progress(const JobProgress& progress) = 0;
    virtual void Step(const JobStep&) {}
    // The job's last report; its threads end right after (Wait waits for them).
    virtual void Finished(const JobEnd& end) = 0;
};

class Job {
public:
    virtual ~Job() = default;
    // Runs the job on threads of its own.
    virtual void Start() = 0;
    // Asks the job to stop at its next safe point; returns at once, from any thread.
    virtual void RequestStop() = 0;
    virtual void Wait() = 0;
    // The niceness of the job's threads, now and later; false when the system refused it.
    virtual bool SetNice(int nice) = 0;
    virtual JobOutcome Outcome() const = 0;
};

} // namespace vx
