#pragma once
// A conversion run: the queue of files and the workers that convert them, each on its own
// thread with its own encoder copy and its own decodings, taking the next file from the
// shared queue until none is left.

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion_observer.h"
#include "convert/encoder_task.h"

namespace vx {

class EncoderHost;
class DecoderLibrary;
struct ConversionShared;
class ConversionWorker;

inline constexpr const char* kConversionRunningText = "A conversion is already running.";

struct ConversionSetup {
    EncoderHost* host = nullptr;
    ConversionObserver* observer = nullptr;
    QString runExtension;      // of the chosen subformat's first file format, with its dot
    QStringList companions;    // further files the encoder writes (CompanionSuffixes)
    int workers = 0;           // 0: one per core
    std::string programFolder; // where the decoding library is copied from
    std::string copyFolder;    // where private library copies go
};

class ConversionRun : public Job {
public:
    ConversionRun();
    ~ConversionRun(); // cancels a run that is still going
    ConversionRun(const ConversionRun&) = delete;
    ConversionRun& operator=(const ConversionRun&) = delete;

    // Readies a run of the list: the workers' encoder copies and the decoder. Returns an
    // empty text when the run can start (or the list is empty), else why not:
    // kLoadEncoderFailedText, kDecoderInitFailedText or kConversionRunningText. The previous
    // run's decoder and encoder copies go first.
    QString Prepare(TEncoderTaskList list, const ConversionSetup& setup);
    // Starts the prepared run; nothing without one.
    void Start() override;
    // Prepare, then Start.
    QString StartConversion(TEncoderTaskList list, const ConversionSetup& setup);

    bool Running() const;
    // Waits until every worker has ended (after Finished).
    void Wait() override;
    // Running files are abandoned (no output is left, sources stay), queued ones are not
    // started.
    void RequestStop() override;
    // RequestStop, then Wait.
    void Cancel();
    // What the current or last run reported with Finished (empty before it ends).
    ConversionSummary Summary() const;
    JobOutcome Outcome() const override;
    // Now and in later runs (raising a priority needs the right to).
    bool SetNice(int nice) override;
    // The number of workers of the current or last run.
    int WorkerCount() const { return static_cast<int>(workers_.size()); }

private:
    void release();

    std::unique_ptr<ConversionShared> shared_;
    std::vector<std::unique_ptr<ConversionWorker>> workers_;
    std::unique_ptr<DecoderLibrary> decoder_;
    std::optional<int> nice_;
    std::atomic<bool> started_{false};
};

} // namespace vx
