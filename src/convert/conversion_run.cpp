/*
 * Runs a conversion job. Prepare builds the shared state (task queue, summary, nice group) and one
 * ConversionWorker per encoder copy that loaded, and loads the decoding library. Start then gives
 * each worker its thread and posts it the init and first-step messages. Workers take files from
 * the shared queue and update the summary under eventMutex, and the last one to end marks the run
 * finished. The queries here read that state under the same mutex. RequestStop sets the shared
 * cancel flag and posts quit to each worker, and Wait and release join the threads.
 */
#include "convert/conversion_run.h"

#include <algorithm>
#include <thread>

#include "convert/conversion_worker.h"
#include "decode/decoder_library.h"
#include "encode/format_selection.h"
#include "platform/thread_messages.h"

namespace vx {

ConversionRun::ConversionRun() = default;

ConversionRun::~ConversionRun() {
    Cancel();
}

bool ConversionRun::Running() const {
    // Between Prepare and Start, workersLeft is already set but no thread runs, so started_ keeps
    // that state from counting as running.
    if (!shared_ || !started_)
        return false;
    std::lock_guard lock(shared_->eventMutex);
    return shared_->workersLeft > 0;
}

QString ConversionFinalLine(const ConversionSummary& s) {
    QString line =
        QStringLiteral("Done, %1 file(s) converted, %2 failed").arg(s.done).arg(s.failed);
    if (s.cancelled)
        line += QStringLiteral(", cancelled (%1 not converted)").arg(s.notConverted);
    if (s.sourcesKept)
        line += QStringLiteral(", %1 source(s) kept").arg(s.sourcesKept);
    return line;
}

JobOutcome ConversionOutcome(const ConversionSummary& s) {
    if (s.cancelled)
        return JobOutcome::Stopped;
    // A run that was not cancelled succeeds only with no failure, nothing left unconverted and no
    // kept source. For example, 3 done and 1 source kept is Failed.
    return s.failed == 0 && s.notConverted == 0 && s.sourcesKept == 0 ? JobOutcome::Succeeded
                                                                      : JobOutcome::Failed;
}

JobOutcome ConversionRun::Outcome() const {
    if (!shared_)
        return JobOutcome::NotFinished;
    std::lock_guard lock(shared_->eventMutex);
    return shared_->finished ? ConversionOutcome(shared_->summary) : JobOutcome::NotFinished;
}

ConversionSummary ConversionRun::Summary() const {
    if (!shared_)
        return {};
    std::lock_guard lock(shared_->eventMutex);
    return shared_->summary;
}

void ConversionRun::release() {
    started_ = false;
    workers_.clear(); // joins, then frees each worker's encoder copy
    // The decoder and shared state are freed only after the workers are joined, because the worker
    // threads use both.
    decoder_.reset();
    shared_.reset();
}

QString ConversionRun::StartConversion(TEncoderTaskList list, const ConversionSetup& setup) {
    QString error = Prepare(std::move(list), setup);
    if (error.isEmpty())
        Start();
    return error;
}

QString ConversionRun::Prepare(TEncoderTaskList list, const ConversionSetup& setup) {
    if (Running())
        return QString::fromLatin1(kConversionRunningText);
    release();
    if (list.tasks.empty())
        return {};

    // With workers 0 on an 8-core machine this gives 8. An unknown core count (0) still gives 1.
    // Below, the count is capped at the list size, so 3 files get 3 workers.
    int count = setup.workers > 0
                    ? setup.workers
                    : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Every worker uses the encoder of the first task.
    const uint32_t encoder = list.tasks.front().encoderIndex;
    const bool soundCard = IsSoundCardEncoder(*setup.host, encoder);
    if (soundCard)
        count = 1; // one sound card, one file at a time
    count = std::min<int>(count, static_cast<int>(list.tasks.size()));

    std::vector<std::unique_ptr<ConversionEncoder>> encoders;
    // Stops at the first copy that fails to load. The run then goes on with fewer workers, and
    // fails only when no copy loaded.
    for (int i = 0; i < count; ++i) {
        auto e = ConversionEncoder::Create(*setup.host, encoder, setup.copyFolder);
        if (!e)
            break;
        encoders.push_back(std::move(e));
    }
    if (encoders.empty())
        return QString::fromLatin1(kLoadEncoderFailedText);

    decoder_ = DecoderLibrary::LoadDecoderLibrary(setup.programFolder, setup.copyFolder, nullptr);
    if (!decoder_)
        return QString::fromLatin1(kDecoderInitFailedText);

    shared_ = std::make_unique<ConversionShared>();
    ConversionShared& s = *shared_;
    s.normalizePercent = list.normalizePercent;
    s.fadeInTenths = std::max(0, list.fadeInTenths);
    s.fadeOutTenths = std::max(0, list.fadeOutTenths);
    s.stripSilence = list.stripSilence;
    s.soundCard = soundCard;
    s.runExtension = setup.runExtension;
    s.companions = setup.companions;
    s.decoder = decoder_.get();
    s.observer = setup.observer;
    // A priority set before Prepare also applies to this run's group.
    if (nice_)
        s.niceGroup.SetNice(*nice_);
    // List keys are the tasks' queue positions. Every observer call and the running map use them.
    int key = 0;
    for (TEncoderTask& t : list.tasks)
        t.listKey = key++;
    s.queue = std::move(list.tasks);
    s.fileCount = static_cast<int>(s.queue.size());
    s.workersLeft = static_cast<int>(encoders.size());

    for (auto& e : encoders)
        workers_.push_back(std::make_unique<ConversionWorker>(s, std::move(e)));
    return {};
}

void ConversionRun::Start() {
    if (!shared_ || started_)
        return;
    started_ = true;
    for (auto& w : workers_) {
        w->Start();
        // Init chooses the first pass. The next-step message then makes the worker claim its first
        // file.
        VxPostThreadMessage(w->ThreadId(), kWorkerInit, w->ThreadId(), 0);
        VxPostThreadMessage(w->ThreadId(), kWorkerNextStep, 0, 0);
    }
}

bool ConversionRun::SetNice(int nice) {
    nice_ = nice;
    // With no run prepared, the value is only stored for the next one. Otherwise the group's
    // result is returned.
    return !shared_ || shared_->niceGroup.SetNice(nice);
}

void ConversionRun::Wait() {
    for (auto& w : workers_)
        w->Join();
}

void ConversionRun::RequestStop() {
    if (!shared_ || !started_)
        return;
    // The flag is set before the quit messages, so a worker between files ends instead of claiming
    // another.
    shared_->cancelled = true;
    for (auto& w : workers_)
        VxPostThreadMessage(w->ThreadId(), kWorkerQuit, 0, 0);
}

void ConversionRun::Cancel() {
    RequestStop();
    Wait();
}

} // namespace vx
