#include "rip/external_command.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <condition_variable>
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
};

CommandQueue& queue() {
    static CommandQueue* q = new CommandQueue; // outlives detached command threads
    return *q;
}

// The files "<stem>.*" beside the output: the output itself and what the command made.
QStringList siblingsOf(const QString& stem) {
    const QString folder = ExtractFolderPart(stem, false);
    const QString prefix = ExtractFileNamePart(stem, false) + QLatin1Char('.');
    QStringList out;
    for (const QString& name : QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                   .entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix))
            out << folder + name;
    return out;
}

void adoptProduct(const ExternalCommandJob& job) {
    const QString stem = StripFileExtension(job.outputPath);
    const QStringList files = siblingsOf(stem);
    if (files.size() == 2 && files.contains(job.outputPath)) {
        const QString product = files[0] == job.outputPath ? files[1] : files[0];
        const QString renamed = stem + GetFileExtension(product);
        if (product == renamed || QFile::rename(product, renamed)) {
            if (job.tagMp3Product && renamed.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
                job.tagMp3Product(renamed);
        }
    }
    if (job.deleteOutput)
        QFile::remove(job.outputPath);
}

} // namespace

void RunExternalCommand(const ExternalCommandJob& job) {
    const QStringList args = ExpandCommandTemplate(job.commandTemplate, job.outputPath,
                                                   StripFileExtension(job.outputPath));
    std::vector<std::string> argv;
    for (const QString& a : args)
        argv.push_back(a.toStdString());
    std::string error;
    auto process = ChildProcess::Start(argv, error);
    if (!process) {
        if (job.reportError)
            job.reportError(QStringLiteral("Error executing command: ") +
                            args.join(QLatin1Char(' ')) + QStringLiteral(" (") +
                            QString::fromStdString(error) + QLatin1Char(')'));
        return;
    }
    while (process->Running()) {
        if (job.waitForCompletion && job.stopRequested && job.stopRequested->load()) {
            process->Terminate();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    adoptProduct(job);
}

std::shared_future<void> StartExternalCommand(ExternalCommandJob job) {
    CommandQueue& q = queue();
    uint64_t ticket;
    {
        std::lock_guard lock(q.mutex);
        ticket = q.nextTicket++;
        ++q.unfinished;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = done->get_future().share();
    std::thread([job = std::move(job), done, ticket] {
        CommandQueue& q = queue();
        {
            std::unique_lock lock(q.mutex);
            q.cv.wait(lock, [&] { return q.serving == ticket; });
        }
        RunExternalCommand(job);
        {
            std::lock_guard lock(q.mutex);
            ++q.serving;
            --q.unfinished;
        }
        q.cv.notify_all();
        done->set_value();
    }).detach();
    return future;
}

void WaitForExternalCommands() {
    CommandQueue& q = queue();
    std::unique_lock lock(q.mutex);
    q.cv.wait(lock, [&] { return q.unfinished == 0; });
}

} // namespace vx
