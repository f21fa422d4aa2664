#pragma once
// One worker of a conversion run, on a thread with a message queue: the next-step,
// decoder data, decoder error, decoder end and quit messages drive it through each file's
// passes (a peak pass first when normalising, then the encoding pass).

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>

#include "convert/conversion_encoder.h"
#include "convert/conversion_observer.h"
#include "convert/encoder_task.h"
#include "convert/output_naming.h"
#include "decode/decoder_abi.h"
#include "encode/fader.h"
#include "encode/silence_filter.h"
#include "platform/thread_nice.h"

namespace vx {

class DecoderLibrary;

// Messages to a worker.
inline constexpr uint32_t kWorkerInit = 0x8000;
inline constexpr uint32_t kWorkerNextStep = 0x8001;
inline constexpr uint32_t kWorkerData = 0x8002;
inline constexpr uint32_t kWorkerDecoderError = 0x8003;
inline constexpr uint32_t kWorkerDecoderEnd = 0x8004;
inline constexpr uint32_t kWorkerQuit = 0x8005;

// What the workers of one run share; every member is guarded as noted.
struct ConversionShared {
    // Fixed while the run lasts.
    double normalizePercent = 0;
    int fadeInTenths = 0;
    int fadeOutTenths = 0;
    bool stripSilence = false;
    bool soundCard = false; // the output is played, not written
    QString runExtension;
    QStringList companions;
    const DecoderLibrary* decoder = nullptr;
    ConversionObserver* observer = nullptr;

    std::atomic<bool> cancelled{false};
    OutputNameClaims names;
    // Removing a source and moving its output into the freed name are one step: another
    // worker must not take a name one source just freed for its own output.
    std::mutex sourceRemovalMutex;
    ThreadNiceGroup niceGroup; // the workers' threads

    // The files not yet taken, front first.
    std::mutex queueMutex;
    std::deque<TEncoderTask> queue;
    int workersLeft = 0;

    // Observer calls, one at a time.
    std::mutex eventMutex;
    ConversionSummary summary;
    int fileCount = 0;
    std::map<int, double> running; // the percent of each file under way, by list key
    bool finished = false;
};

class ConversionWorker {
public:
    ConversionWorker(ConversionShared& shared, std::unique_ptr<ConversionEncoder> encoder);
    ~ConversionWorker(); // joins
    ConversionWorker(const ConversionWorker&) = delete;
    ConversionWorker& operator=(const ConversionWorker&) = delete;

    // Starts the thread and returns once it has its message queue.
    void Start();
    uint32_t ThreadId() const { return threadId_; }
    void Join();

private:
    enum class Pass { Peak, Encode };

    void run();
    void dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void nextStep();
    bool takeNextFile();
    void startEncodingPass();
    void onData(XaDecoderBlock* block);
    void onDecoderError(VxHandle decoderThread);
    void onDecoderEnd(VxHandle decoderThread);
    void onQuit();

    int compressBlock(const uint8_t* data, size_t bytes);
    bool startDecoder();
    void stopDecoder(XaDecoderBlock* block);
    void abandonEncoder();
    void abandonFile(); // after a quit: the file is neither done nor failed
    void failFile(const char* text);
    void finishFile();
    void endFile();
    void postNextStep();
    void finishWorker();
    void progress(double percent);

    // What the file read was, to delete only that file.
    struct SourceIdentity {
        dev_t device;
        ino_t inode;
        off_t size;
        time_t mtimeSeconds;
        long mtimeNanoseconds;
        bool Same(const struct stat& st) const {
            return st.st_dev == device && st.st_ino == inode && st.st_size == size &&
                   st.st_mtim.tv_sec == mtimeSeconds && st.st_mtim.tv_nsec == mtimeNanoseconds;
        }
    };
    std::optional<SourceIdentity> sourceIdentity_;
    // The run's percent from the files ended and under way (under the event lock).
    double overallPercent() const;
    template <typename Fn> void notify(Fn&& fn);

    ConversionShared& shared_;
    std::unique_ptr<ConversionEncoder> encoder_;
    std::thread thread_;
    uint32_t threadId_ = 0;
    bool done_ = false;

    // The file in hand.
    std::optional<TEncoderTask> task_;
    QString outputName_; // claimed: base + the run's extension
    QString outputBase_;
    Pass pass_ = Pass::Encode;
    bool quit_ = false;
    int16_t minimum_ = 0;
    int16_t maximum_ = 0;
    double gain_ = 1.0;
    EncoderHandle handle_ = nullptr;
    bool decoding_ = false;
    Fader fader_;
    SilenceFilter silence_;
};

} // namespace vx
