/*
 * A conversion worker: a thread with its own message queue that converts files from the shared
 * queue one at a time, driven only by posted messages. nextStep claims a file and its output name.
 * It then runs either a decode-only peak pass, used to find the normalising gain, or the encoding
 * pass, which opens the encoder and starts the decoder. The decoder hands in blocks with
 * kWorkerData and ends with an end or error message. Each file ends in finishFile or failFile,
 * which post the next step, or in abandonFile after a quit, which ends the worker. The last worker
 * to end reports the run's end.
 */
#include "convert/conversion_worker.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "decode/decoder_library.h"
#include "encode/dsp_blocks.h"
#include "metadata/id3_tags.h"
#include "metadata/wav_info_block.h"
#include "naming/path_helpers.h"
#include "platform/thread_messages.h"

namespace vx {
namespace {

// Silence the filter held back goes to the encoder in pieces of this size.
constexpr size_t kZeroPiece = 2048;

} // namespace

ConversionWorker::ConversionWorker(ConversionShared& shared,
                                   std::unique_ptr<ConversionEncoder> encoder)
    : shared_(shared), encoder_(std::move(encoder)) {}

ConversionWorker::~ConversionWorker() {
    Join();
}

void ConversionWorker::Start() {
    // Start blocks on the promise until the new thread has made its message queue and given its
    // id. Messages posted right after Start then have a queue to reach. The promise can live on
    // Start's stack because get waits for set_value.
    std::promise<uint32_t> ready;
    auto id = ready.get_future();
    thread_ = std::thread([this, &ready] {
        VxEnsureMessageQueue();
        ready.set_value(VxGetCurrentThreadId());
        run();
    });
    threadId_ = id.get();
}

void ConversionWorker::Join() {
    if (thread_.joinable())
        thread_.join();
}

void ConversionWorker::run() {
    // The membership lasts as long as run, so the thread belongs to the run's nice group while it
    // handles messages.
    const ThreadNiceGroup::Membership member(&shared_.niceGroup);
    while (!done_) {
        VxMessage m{};
        // The loop ends when VxGetMessage returns zero or when finishWorker has set done_.
        if (VxGetMessage(&m) == 0)
            break;
        dispatch(m.message, m.wParam, m.lParam);
    }
}

void ConversionWorker::dispatch(uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case kWorkerInit:
        pass_ = shared_.normalizePercent != 0 ? Pass::Peak : Pass::Encode;
        break;
    case kWorkerNextStep:
        nextStep();
        break;
    case kWorkerData:
        // For data, wParam is the decoder's block. For error and end it is the decoder's thread
        // handle.
        onData(reinterpret_cast<XaDecoderBlock*>(wParam));
        break;
    case kWorkerDecoderError:
        onDecoderError(static_cast<VxHandle>(wParam));
        break;
    case kWorkerDecoderEnd:
        onDecoderEnd(static_cast<VxHandle>(wParam));
        break;
    case kWorkerQuit:
        onQuit();
        break;
    default:
        break;
    }
}

// Holding eventMutex keeps observer calls one at a time across workers. It also guards the summary
// and the running map that the callbacks change.
template <typename Fn> void ConversionWorker::notify(Fn&& fn) {
    std::lock_guard lock(shared_.eventMutex);
    if (shared_.observer)
        fn(*shared_.observer);
}

void ConversionWorker::progress(double percent) {
    const int index = task_ ? task_->listKey : -1;
    notify([&](ConversionObserver& o) {
        // The running map holds each unfinished file's percent for overallPercent.
        shared_.running[index] = percent;
        o.Progress({overallPercent(), percent, index});
    });
}

void ConversionWorker::postNextStep() {
    VxPostThreadMessage(threadId_, kWorkerNextStep, 0, 0);
}

void ConversionWorker::nextStep() {
    // The silence filter starts fresh for each pass of each file.
    if (shared_.stripSilence)
        silence_.Reset();
    if (!task_) {
        // A quit, a cancel or an empty queue ends the worker instead of claiming a file.
        if (quit_ || shared_.cancelled || !takeNextFile()) {
            finishWorker();
            return;
        }
        if (outputName_.isEmpty()) { // no name could be taken in the output folder
            failFile(kFileIoErrorText);
            return;
        }
    } else if (quit_ || shared_.cancelled) {
        abandonFile();
        return;
    } else {
        // The encoding pass of a normalised file, with the peaks the first pass found.
        gain_ =
            NormalizeGainFromRange(static_cast<int>(shared_.normalizePercent), minimum_, maximum_);
        progress(50);
    }
    // The peak pass only decodes. The encoder is opened in the pass after it.
    if (pass_ == Pass::Peak) {
        if (!startDecoder())
            failFile(kDecodingErrorText);
        return;
    }
    startEncodingPass();
}

bool ConversionWorker::takeNextFile() {
    {
        std::lock_guard lock(shared_.queueMutex);
        if (shared_.queue.empty())
            return false;
        task_ = std::move(shared_.queue.front());
        shared_.queue.pop_front();
        // Claimed in queue order, so every run names its files as one worker would; the
        // claim is a file in the output folder, which must be there first.
        CreateFolderPath(task_->outputBase);
        outputName_ = shared_.names.Claim(task_->outputBase, shared_.runExtension,
                                          task_->sourcePath, &outputBase_, shared_.companions);
    }
    // The source as it is read: only this file may be deleted after it was converted.
    struct stat st {};
    // The identity is cleared first, so when stat fails none is recorded and finishFile never
    // deletes that source.
    sourceIdentity_.reset();
    if (::stat(QFile::encodeName(task_->sourcePath).constData(), &st) == 0)
        sourceIdentity_ =
            SourceIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    // Per-file state starts over: the first pass, peaks at zero, gain 1.
    pass_ = shared_.normalizePercent != 0 ? Pass::Peak : Pass::Encode;
    minimum_ = maximum_ = 0;
    gain_ = 1.0;
    // Only a deletion with no output folder renames the output to the source's name.
    const bool deleteAndRename = task_->deleteSource && !task_->outputToFolder;
    notify([&](ConversionObserver& o) {
        o.NamesChanged(task_->listKey, task_->sourcePath, outputName_, deleteAndRename);
        // A zero entry makes the new file count in overallPercent before its first progress
        // report.
        shared_.running[task_->listKey] = 0;
        o.FileStarted(task_->listKey);
    });
    return true;
}

void ConversionWorker::startEncodingPass() {
    // The fader is set up only when a fade is asked for. A failed Init is reported as out of
    // memory.
    if ((shared_.fadeInTenths || shared_.fadeOutTenths) &&
        !fader_.Init(FadeFramesFromTenths(static_cast<uint32_t>(shared_.fadeInTenths)),
                     FadeFramesFromTenths(static_cast<uint32_t>(shared_.fadeOutTenths)))) {
        failFile(kOutOfMemoryText);
        return;
    }
    // The folder is made again before the encoder writes into it.
    CreateFolderPath(outputBase_);
    handle_ = nullptr;
    // A failed open may have set the handle, so abandonEncoder closes it without finishing.
    if (encoder_->Open(*task_, outputBase_, &handle_) != ACD_OK) {
        abandonEncoder();
        failFile(kFileIoErrorText);
        return;
    }
    if (!startDecoder()) {
        abandonEncoder();
        failFile(kDecodingErrorText);
    }
}

bool ConversionWorker::startDecoder() {
    // The encoder handle goes to the decoder as its value, and the decoder posts its messages to
    // this thread's id.
    decoding_ = shared_.decoder->StartDecoder(task_->decoderKind, task_->sourcePath, threadId_,
                                              reinterpret_cast<intptr_t>(handle_),
                                              kConverterDecoderMessages);
    return decoding_;
}

void ConversionWorker::stopDecoder(XaDecoderBlock* block) {
    // The thread handle is copied first because the block belongs to the decoder. Setting stop and
    // the event wakes the decoder, and the wait lasts until its thread has ended.
    const VxHandle thread = block->thread;
    block->stop = 1;
    VxSetEvent(block->event);
    VxWaitForHandle(thread, VX_INFINITE);
    decoding_ = false;
}

void ConversionWorker::abandonEncoder() {
    if (handle_)
        encoder_->Close(false, nullptr, handle_);
    handle_ = nullptr;
}

int ConversionWorker::compressBlock(const uint8_t* data, size_t bytes) {
    // Without silence stripping, a block goes straight to the encoder. With it, the filter splits
    // the block into data to keep and runs of zeros, and sends other kinds nothing. The first
    // nonzero encoder result stops the loop and is returned.
    if (!shared_.stripSilence)
        return encoder_->Compress(data, static_cast<uint32_t>(bytes), handle_);
    silence_.SetBlock(data, bytes);
    int kind = 0;
    const uint8_t* piece = nullptr;
    size_t size = 0;
    while (silence_.Next(kind, piece, size)) {
        if (kind == SilenceFilter::kEmitData) {
            if (const int rc = encoder_->Compress(piece, static_cast<uint32_t>(size), handle_))
                return rc;
        } else if (kind == SilenceFilter::kEmitZeros) {
            static const uint8_t zeros[kZeroPiece] = {};
            for (size_t left = size; left > 0;) {
                // A run of 5000 zero bytes goes out as 2048, 2048 and 904.
                const size_t n = std::min(left, kZeroPiece);
                if (const int rc = encoder_->Compress(zeros, static_cast<uint32_t>(n), handle_))
                    return rc;
                left -= n;
            }
        }
    }
    return ACD_OK;
}

void ConversionWorker::onData(XaDecoderBlock* block) {
    // A null block is ignored.
    if (!block)
        return;
    if (quit_ || shared_.cancelled) {
        stopDecoder(block);
        abandonEncoder();
        abandonFile();
        return;
    }
    uint8_t* data = block->data;
    // The count is rounded down to whole 16-bit samples, so 4097 bytes are handled as 4096, that
    // is 2048 samples.
    const size_t bytes = block->bytesLeft & ~size_t{1};
    const double decoded = block->progress;
    if (pass_ == Pass::Peak) {
        // The peaks build up across all blocks in minimum_ and maximum_. The peak pass fills the
        // file's progress from 0 to 50.
        const bool fullScale = ScanPeaks(data, bytes / 2, minimum_, maximum_);
        progress(decoded * 0.5);
        if (fullScale) {
            // Nothing to gain from the rest: encode now.
            stopDecoder(block);
            pass_ = Pass::Encode;
            postNextStep();
            return;
        }
        // The block is not cleared here, and the decoder is woken to go on.
        VxSetEvent(block->event);
        return;
    }
    const bool normalising = shared_.normalizePercent != 0;
    if (normalising)
        ScaleBlock(data, bytes / 2, gain_);
    int rc = ACD_OK;
    // The fader may hold samples back, so one block can give several pieces or none until Finish.
    if (shared_.fadeInTenths || shared_.fadeOutTenths) {
        fader_.Feed(data, bytes);
        const uint8_t* piece = nullptr;
        size_t size = 0;
        while (rc == ACD_OK && fader_.Next(piece, size))
            rc = compressBlock(piece, size);
    } else {
        rc = compressBlock(data, bytes);
    }
    if (rc != ACD_OK) {
        stopDecoder(block);
        abandonEncoder();
        failFile(kFileIoErrorText);
        return;
    }
    progress(normalising ? 50 + decoded * 0.5 : decoded);
    // The block is marked used before the decoder is woken for the next one.
    block->bytesLeft = 0;
    VxSetEvent(block->event);
}

void ConversionWorker::onDecoderError(VxHandle decoderThread) {
    // The decoder's thread has posted its last message; let it end before anything else.
    VxWaitForHandle(decoderThread, VX_INFINITE);
    decoding_ = false;
    // A message that comes after the file has ended only lets the decoder's thread finish.
    if (!task_)
        return;
    abandonEncoder();
    if (quit_ || shared_.cancelled) {
        abandonFile();
        return;
    }
    failFile(kDecodingErrorText);
}

void ConversionWorker::onDecoderEnd(VxHandle decoderThread) {
    VxWaitForHandle(decoderThread, VX_INFINITE);
    decoding_ = false;
    if (!task_)
        return;
    if (quit_ || shared_.cancelled) {
        abandonEncoder();
        abandonFile();
        return;
    }
    // End of the peak pass. nextStep computes the gain, then opens the encoder and decodes again.
    if (pass_ == Pass::Peak) {
        pass_ = Pass::Encode;
        postNextStep();
        return;
    }
    if (shared_.fadeInTenths || shared_.fadeOutTenths) {
        // Finish releases the samples the fader still holds.
        fader_.Finish();
        const uint8_t* piece = nullptr;
        size_t size = 0;
        while (fader_.Next(piece, size)) {
            if (compressBlock(piece, size) != ACD_OK) {
                abandonEncoder();
                failFile(kFileIoErrorText);
                return;
            }
        }
    }
    progress(100);
    finishFile();
}

void ConversionWorker::finishFile() {
    QString output;
    // Close finishes the output and gives its final name. The handle is unusable after either
    // result.
    const int rc = encoder_->Close(true, &output, handle_);
    handle_ = nullptr;
    if (rc != ACD_OK) {
        failFile(kFileIoErrorText);
        return;
    }
    bool tagged = true;
    // An output with an empty name gets no tags, and its source is never deleted.
    if (!output.isEmpty()) {
        if (output.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
            tagged = WriteWavInfoBlock(output, task_->song);
        else if (output.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
            tagged = task_->tagsWritten ? WriteId3v1Tag(output, task_->song)
                                        : WriteId3Tags(output, task_->song);
    }
    if (!tagged) {
        // The audio is there but its tags are not: keep both files and say so.
        failFile(kFileIoErrorText);
        return;
    }
    // Only a file that was written may take its source's place; played output never does.
    QString kept; // why the source stays, when it was to go
    if (task_->deleteSource && !shared_.soundCard && !output.isEmpty()) {
        // Across workers, the identity check, the deletion and the rename of one file happen
        // together, one file at a time.
        std::lock_guard removal(shared_.sourceRemovalMutex);
        const QByteArray source = QFile::encodeName(task_->sourcePath);
        struct stat st {};
        // lstat checks the path itself, and Same compares it with what stat gave when the file was
        // claimed. Any difference keeps the source.
        if (!sourceIdentity_ || ::lstat(source.constData(), &st) != 0 ||
            !sourceIdentity_->Same(st)) {
            kept = QStringLiteral("the source was not deleted: another file has taken its name "
                                  "or it changed while it was converted");
        } else if (::unlink(source.constData()) != 0) {
            kept = QStringLiteral("the source could not be deleted (%1)")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        } else if (!task_->outputToFolder) {
            // The output takes the source's name with its own extension. If the move fails, the
            // output keeps the name it was written under.
            const QString freed = StripFileExtension(task_->sourcePath) + GetFileExtension(output);
            if (freed != output && MoveWithoutReplacing(output, freed))
                output = freed;
        }
    }
    const int index = task_->listKey;
    notify([&](ConversionObserver& o) {
        // A file counts as done even when its source stays. sourcesKept counts that case on top.
        ++shared_.summary.done;
        shared_.running.erase(index);
        o.FileDone(index, output);
        if (!kept.isEmpty()) {
            ++shared_.summary.sourcesKept;
            o.SourceKept(index, task_->sourcePath, kept);
        }
        o.Progress({overallPercent(), 100, index});
    });
    endFile();
    postNextStep();
}

void ConversionWorker::failFile(const char* text) {
    // The file is reported at 100 so the overall percent moves past it, and then the next step is
    // posted.
    const int index = task_->listKey;
    notify([&](ConversionObserver& o) {
        ++shared_.summary.failed;
        shared_.running.erase(index);
        o.FileFailed(index, QString::fromLatin1(text));
        o.Progress({overallPercent(), 100, index});
    });
    endFile();
    postNextStep();
}

// Abandoning counts the file as not converted and ends the worker as well as the file.
void ConversionWorker::abandonFile() {
    {
        std::lock_guard lock(shared_.eventMutex);
        ++shared_.summary.notConverted;
        shared_.running.erase(task_->listKey);
    }
    endFile();
    finishWorker();
}

void ConversionWorker::endFile() {
    // Releasing the name lets a later file claim it.
    shared_.names.Release(outputName_);
    outputName_.clear();
    task_.reset();
    pass_ = shared_.normalizePercent != 0 ? Pass::Peak : Pass::Encode;
}

void ConversionWorker::onQuit() {
    quit_ = true;
    // With a file in hand the decoder's next message ends the work.
    if (!task_)
        finishWorker();
}

void ConversionWorker::finishWorker() {
    // done_ makes a second call do nothing, so workersLeft drops once per worker.
    if (done_)
        return;
    done_ = true;
    std::lock_guard lock(shared_.eventMutex);
    // Only the last worker to end fills in the summary and reports the end.
    if (--shared_.workersLeft > 0)
        return;
    {
        // queueMutex is taken inside eventMutex here. takeNextFile releases queueMutex before its
        // notify, so the two are never taken in the other order. Files no one claimed count as not
        // converted.
        std::lock_guard queueLock(shared_.queueMutex);
        shared_.summary.notConverted += static_cast<int>(shared_.queue.size());
        shared_.queue.clear();
    }
    shared_.summary.cancelled = shared_.cancelled;
    const ConversionSummary& s = shared_.summary;
    // Outcome reads finished under the same mutex, so it sees the full summary.
    shared_.finished = true;
    if (!shared_.observer)
        return;
    JobEnd end;
    end.outcome = ConversionOutcome(s);
    end.line = ConversionFinalLine(s);
    end.done = s.done;
    end.failed = s.failed;
    end.notDone = s.notConverted;
    shared_.observer->Finished(end);
}

// Called under eventMutex. Ended files count 100 each and running files their own percent,
// averaged over all files. For example, 4 files with 1 done and 1 at 50 give 150 / 4 = 37.5.
double ConversionWorker::overallPercent() const {
    if (shared_.fileCount <= 0)
        return 100;
    double sum = 100.0 * (shared_.summary.done + shared_.summary.failed);
    for (const auto& [key, percent] : shared_.running)
        sum += percent;
    return std::min(100.0, sum / shared_.fileCount);
}

} // namespace vx
