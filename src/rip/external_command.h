#pragma once
// The command run after each finished track. Commands run one at a time, in the order
// they were started, each on its own thread; the job may wait for one or go on.

#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include "rip/command_mailbox.h"

namespace vx {

struct ExternalCommandJob {
    QString commandTemplate;
    QString outputPath; // the finished file
    bool waitForCompletion = false;
    bool deleteOutput = false; // only after the command succeeded
    // Tags the command's product when it is an MP3 (set only when ID3 v2 tagging is on);
    // false when the tags could not be written.
    std::function<bool(const QString& productPath)> tagMp3Product;
    // The job's stop request; a command the job waits for is ended when it is set.
    std::shared_ptr<const std::atomic<bool>> stopRequested;
    // Where a command nobody waits for leaves its result; none: the result is only returned.
    std::shared_ptr<CommandMailbox> mailbox;
};

struct CommandResult {
    enum class Outcome {
        Succeeded,  // exit code 0
        Failed,     // another exit code, or ended by a signal it was not sent by us
        NotStarted, // the program could not be run
        Stopped,    // ended on a stop request
        NotTagged,  // it succeeded, but its product could not be renamed or tagged
    };
    Outcome outcome = Outcome::Succeeded;
    QString message; // what went wrong, for the user; empty on success

    bool Succeeded() const { return outcome == Outcome::Succeeded; }
};

// Starts the command's thread. The future is ready when the command and its clean-up
// are over.
std::shared_future<CommandResult> StartExternalCommand(ExternalCommandJob job);

// Waits until every command started so far has finished (before the program exits).
void WaitForExternalCommands();

// Ends every command started so far, from any thread: a running one is asked to stop and
// killed after a grace period, one still waiting for its turn does not start.
void StopExternalCommands();

// Runs one command on the calling thread (what each command thread does). The output is
// deleted, and the command's product adopted, only when the command succeeded.
CommandResult RunExternalCommand(const ExternalCommandJob& job);

} // namespace vx
