#pragma once
// The command run after each finished track. Commands run one at a time, in the order
// they were started, each on its own thread; the job may wait for one or go on.

#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>

namespace vx {

struct ExternalCommandJob {
    QString commandTemplate;
    QString outputPath; // the finished file
    bool waitForCompletion = false;
    bool deleteOutput = false;
    // Tags the command's product when it is an MP3 (set only when ID3 v2 tagging is on).
    std::function<void(const QString& productPath)> tagMp3Product;
    // Told when the command cannot be started.
    std::function<void(const QString& message)> reportError;
    // The job's stop request; a command the job waits for is ended when it is set.
    std::shared_ptr<const std::atomic<bool>> stopRequested;
};

// Starts the command's thread. The future is ready when the command and its clean-up
// are over.
std::shared_future<void> StartExternalCommand(ExternalCommandJob job);

// Waits until every command started so far has finished (before the program exits).
void WaitForExternalCommands();

// Runs one command on the calling thread (what each command thread does).
void RunExternalCommand(const ExternalCommandJob& job);

} // namespace vx
