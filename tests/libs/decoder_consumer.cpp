/*
 * Drives one decoding from the receiving side of the decoder library's thread-message protocol and
 * records what arrives. Consume runs consumeHere on a detached thread and bounds the whole
 * decoding with a timeout. consumeHere starts the entry with its own thread id, user value and
 * three message numbers, then reads its queue. A data message carries a block pointer in wParam,
 * and setting the block's event hands the block back; an end or error message carries the decoder
 * thread in wParam. Options let the receiver stop, leave, take everything or post a block back to
 * itself. Each observation lands in one Decoding.
 */
#include "libs/decoder_consumer.h"

#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "platform/folders.h"
#include "platform/runtime_library.h"
#include "platform/thread_messages.h"
#include "platform/wait_handles.h"

namespace vx::test {
namespace {

// Hang detection only: a decoding of a few seconds of audio takes a fraction of this.
constexpr uint32_t kPatienceMs = 60000;

// The library handle is static, so it stays loaded after load returns. If opening fails, every
// entry stays null and Consume reports the missing entry point.
DecoderEntries load() {
    DecoderEntries e;
    std::string error;
    static std::unique_ptr<RuntimeLibrary> library =
        RuntimeLibrary::Open(LibraryFolder() + "xa_mp3.so", &error);
    if (!library) {
        ADD_FAILURE() << error;
        return e;
    }
    library->Require(e.MP3Decode, "MP3Decode");
    library->Require(e.MP3Decode2, "MP3Decode2");
    library->Require(e.WaveDecode, "WaveDecode");
    library->Require(e.Decode, "Decode");
    library->Require(e.InitDecode, "InitDecode");
    library->Require(e.WinampMPEGEOF, "WinampMPEGEOF");
    library->Require(e.ReadID3, "ReadID3");
    library->Require(e.FreeID3, "FreeID3");
    if (!library->Complete())
        ADD_FAILURE() << library->MissingText();
    return e;
}

// Counts messages still waiting in this thread's queue, taking them until none is left.
int drainQueue() {
    int n = 0;
    VxMessage m{};
    while (VxPeekMessage(&m, 1))
        ++n;
    return n;
}

Decoding consumeHere(XaDecodeFn entry, const QByteArray& path, const ConsumeOptions& o) {
    Decoding d;
    // The queue must exist before the entry starts, since the decoder posts to this thread's id at
    // once.
    VxEnsureMessageQueue();
    const int32_t started = entry(path.constData(), VxGetCurrentThreadId(), o.userValue,
                                  kErrorMessage, kEndMessage, kDataMessage);
    // 0 means the entry refused the file; anything already posted then is counted.
    if (!started) {
        d.postedWhenRefused = drainQueue();
        return d;
    }
    uint32_t takenOfCurrent = 0; // bytes of a posted-back block already taken
    for (;;) {
        VxMessage m{};
        if (VxGetMessageTimeout(&m, kPatienceMs) < 0) {
            d.outcome = Decoding::Outcome::TimedOut;
            return d;
        }
        if (m.lParam != o.userValue)
            d.userValuesRight = false;
        if (m.message == kEndMessage || m.message == kErrorMessage) {
            d.outcome =
                m.message == kEndMessage ? Decoding::Outcome::Ended : Decoding::Outcome::Failed;
            if (d.thread && m.wParam != d.thread)
                d.endNamesThread = false;
            d.thread = m.wParam;
            break;
        }
        if (m.message != kDataMessage) {
            ADD_FAILURE() << "unexpected message " << m.message;
            continue;
        }
        auto* block = reinterpret_cast<XaDecoderBlock*>(m.wParam);
        // A nonzero takenOfCurrent marks the reposted copy of a block. It is not counted again,
        // and stop and leave are not checked again.
        if (takenOfCurrent == 0) { // a new block, not one posted back
            if (d.thread && block->thread != d.thread)
                d.endNamesThread = false;
            d.thread = block->thread;
            d.progress.push_back(double{block->progress}); // a copy: the field is unaligned
            if (block->bytesLeft == 0)
                ++d.emptyBlocks;
            // Leaving returns without setting the block's event unless releaseBeforeLeaving asks
            // for it. The decoder is then left waiting on that block.
            if (d.blocks == o.leaveAtBlock) {
                if (o.releaseBeforeLeaving)
                    VxSetEvent(block->event);
                d.outcome = Decoding::Outcome::Left;
                return d;
            }
            // Compared before the increment, so stopAtBlock 0 stops on the first data message.
            if (d.blocks++ == o.stopAtBlock) {
                block->stop = 1;
                VxSetEvent(block->event);
                // After the stop flag is set and the block is released, the decoder thread should
                // end; its handle is waited on and the leftover messages are counted.
                d.threadSignalled = VxWaitForHandle(d.thread, kPatienceMs) == VX_WAIT_SIGNALLED;
                d.messagesAfterwards = drainQueue();
                d.outcome = Decoding::Outcome::Stopped;
                return d;
            }
        }
        const uint32_t left = block->bytesLeft;
        if (o.postBack && takenOfCurrent == 0 && left >= 8) {
            // Half, rounded down to a multiple of 4. With left = 4610, half = 2304, bytesLeft
            // becomes 2306, and the reposted message later appends from offset 2304.
            const uint32_t half = left / 2 & ~3u;
            d.pcm.append(reinterpret_cast<const char*>(block->data), half);
            block->bytesLeft = left - half;
            takenOfCurrent = half;
            VxPostThreadMessage(VxGetCurrentThreadId(), m.message, m.wParam, m.lParam);
            continue;
        }
        d.pcm.append(reinterpret_cast<const char*>(block->data) + takenOfCurrent, left);
        takenOfCurrent = 0;
        if (o.takeAll)
            block->bytesLeft = 0;
        // Setting the event hands the block back to the decoder for its next data.
        VxSetEvent(block->event);
    }
    d.threadSignalled = VxWaitForHandle(d.thread, kPatienceMs) == VX_WAIT_SIGNALLED;
    // The thread has ended: whatever it posted is in the queue by now.
    d.messagesAfterwards = drainQueue();
    return d;
}

} // namespace

const DecoderEntries& Decoders() {
    static const DecoderEntries entries = load();
    return entries;
}

Decoding Consume(XaDecodeFn entry, const QString& path, const ConsumeOptions& options) {
    if (!entry) {
        ADD_FAILURE() << "no entry point";
        return {};
    }
    // The task is shared with the detached thread, so it stays alive even when Consume gives up
    // first.
    auto task = std::make_shared<std::packaged_task<Decoding()>>(
        [entry, name = path.toUtf8(), options] { return consumeHere(entry, name, options); });
    std::future<Decoding> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    // Twice the per-wait patience bounds the whole decoding, because consumeHere can wait
    // kPatienceMs for a message and again for the thread.
    if (result.wait_for(std::chrono::milliseconds(kPatienceMs * 2)) != std::future_status::ready) {
        ADD_FAILURE() << "the decoding of " << path.toStdString() << " hangs";
        Decoding d;
        d.outcome = Decoding::Outcome::TimedOut;
        return d;
    }
    return result.get();
}

} // namespace vx::test
