/*
 * Runs external commands on detached threads, one at a time in the order they were started, by
 * handing out tickets. After a command succeeds, the single file it left beside the output takes
 * the output's stem and may be tagged. A command stops when its job's stop flag is set and the
 * caller waits for it, or when StopExternalCommands has covered its ticket.
 * WaitForExternalCommands blocks until every command started so far has ended.
 */
#include "rip/external_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "naming/command_template.h"
#include "naming/path_helpers.h"
#include "platform/child_process.h"

namespace vx {
namespace {

// Commands take turns in the order they were started.
struct CommandQueue {
    std::mutex mutex;
    std::condition_variable cv;
    uint64_t nextTicket = 0;
    uint64_t serving = 0;
    int unfinished = 0;
    // Atomic because running command threads read it without holding the mutex.
    std::atomic<uint64_t> stopBelow{0}; // tickets below it are to be stopped
};

CommandQueue& queue() {
    static CommandQueue* q = new CommandQueue; // outlives detached command threads
    return *q;
}

// The files "<stem>.*" beside the output: the output itself and what the command made.
QStringList siblingsOf(const QString& stem) {
    const QString folder = ExtractFolderPart(stem, false);
    // The dot in the prefix matters: stem "song" matches "song.mp3" but not "songs.mp3".
    const QString prefix = ExtractFileNamePart(stem, false) + QLatin1Char('.');
    QStringList out;
    for (const QString& name : QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                   .entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix))
            out << folder + name;
    return out;
}

// What went wrong with the product, or empty. The output goes only when nothing did: it
// may be all the user has with the track's names and tags.
QString adoptProduct(const ExternalCommandJob& job) {
    const QString stem = StripFileExtension(job.outputPath);
    const QStringList files = siblingsOf(stem);
    // Only exactly two matches, the output and one other file, count as a product. With "song.wav"
    // and "song.x.flac", the product becomes "song.flac"; if the product already has that name, no
    // rename happens.
    if (files.size() == 2 && files.contains(job.outputPath)) {
        const QString product = files[0] == job.outputPath ? files[1] : files[0];
        const QString renamed = stem + GetFileExtension(product);
        if (product != renamed && !QFile::rename(product, renamed))
            return QStringLiteral("its product %1 could not be renamed to %2")
                .arg(product, renamed);
        if (job.tagMp3Product && renamed.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) &&
            !job.tagMp3Product(renamed))
            return QStringLiteral("the tags could not be written to its product %1").arg(renamed);
    }
    if (job.deleteOutput)
        QFile::remove(job.outputPath);
    return {};
}

QString describe(const ExternalCommandJob& job, const QStringList& args) {
    return QStringLiteral("External command for %1 (%2)")
        .arg(QFileInfo(job.outputPath).fileName(), args.join(QLatin1Char(' ')));
}

CommandResult runCommand(const ExternalCommandJob& job, const std::function<bool()>& stopNow) {
    const QStringList args = ExpandCommandTemplate(job.commandTemplate, job.outputPath,
                                                   StripFileExtension(job.outputPath));
    using Outcome = CommandResult::Outcome;
    if (stopNow())
        return {Outcome::Stopped, describe(job, args) + QStringLiteral(" was not started")};
    std::vector<std::string> argv;
    for (const QString& a : args)
        argv.push_back(a.toStdString());
    std::string error;
    auto process = ChildProcess::Start(argv, error);
    if (!process)
        return {Outcome::NotStarted, QStringLiteral("Error executing command: ") +
                                         args.join(QLatin1Char(' ')) + QStringLiteral(" (") +
                                         QString::fromStdString(error) + QLatin1Char(')')};
    // Short commands should not hold the job up for a whole poll.
    auto poll = std::chrono::milliseconds(5);
    while (process->Running()) {
        if (stopNow()) {
            process->Terminate();
            return {Outcome::Stopped, describe(job, args) + QStringLiteral(" was stopped")};
        }
        std::this_thread::sleep_for(poll);
        poll = std::min(poll * 2, std::chrono::milliseconds(200));
    }
    // A signal is checked before the exit code, so a killed command reports the signal.
    if (process->Signal() != 0)
        return {Outcome::Failed,
                describe(job, args) +
                    QStringLiteral(" was killed by signal %1 (SIG%2)")
                        .arg(process->Signal())
                        .arg(QString::fromLatin1(sigabbrev_np(process->Signal())))};
    // A missing exit code counts as -1, that is, as a failure.
    if (process->ExitCode().value_or(-1) != 0)
        return {
            Outcome::Failed,
            describe(job, args) +
                QStringLiteral(" failed with exit code %1").arg(process->ExitCode().value_or(-1))};
    if (const QString problem = adoptProduct(job); !problem.isEmpty())
        return {Outcome::NotTagged,
                describe(job, args) + QStringLiteral(" succeeded, but ") + problem};
    return {};
}

bool waitedAndStopped(const ExternalCommandJob& job) {
    // The job's own stop flag counts only when the caller waits for the command to finish.
    return job.waitForCompletion && job.stopRequested && job.stopRequested->load();
}

} // namespace

CommandResult RunExternalCommand(const ExternalCommandJob& job) {
    return runCommand(job, [&] { return waitedAndStopped(job); });
}

std::shared_future<CommandResult> StartExternalCommand(ExternalCommandJob job) {
    CommandQueue& q = queue();
    uint64_t ticket;
    {
        std::lock_guard lock(q.mutex);
        // Tickets are handed out under the lock, so the order of start calls fixes the order in
        // which commands run.
        ticket = q.nextTicket++;
        ++q.unfinished;
    }
    if (job.mailbox)
        job.mailbox->CommandStarted();
    auto done = std::make_shared<std::promise<CommandResult>>();
    std::shared_future<CommandResult> future = done->get_future().share();
    std::thread([job = std::move(job), done, ticket] {
        CommandQueue& q = queue();
        {
            std::unique_lock lock(q.mutex);
            // Each thread sleeps until the serving counter reaches its ticket.
            q.cv.wait(lock, [&] { return q.serving == ticket; });
        }
        const CommandResult result =
            runCommand(job, [&] { return waitedAndStopped(job) || ticket < q.stopBelow.load(); });
        // Posted before the turn passes on: once every command has finished, every
        // result is in its mailbox.
        if (job.mailbox)
            job.mailbox->CommandEnded(result.message);
        {
            std::lock_guard lock(q.mutex);
            // Advancing serving passes the turn on; notify_all wakes every waiting thread, but
            // only the one holding the next ticket proceeds.
            ++q.serving;
            --q.unfinished;
        }
        q.cv.notify_all();
        done->set_value(result);
    }).detach();
    return future;
}

void WaitForExternalCommands() {
    CommandQueue& q = queue();
    std::unique_lock lock(q.mutex);
    q.cv.wait(lock, [&] { return q.unfinished == 0; });
}

void StopExternalCommands() {
    CommandQueue& q = queue();
    std::lock_guard lock(q.mutex);
    // Covers every command started so far, queued or running; commands started later are
    // unaffected.
    q.stopBelow.store(q.nextTicket);
}

} // namespace vx
