#include "decoding_session.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "decode/decoder_abi.h"
#include "platform/thread_messages.h"
#include "platform/wait_handles.h"

namespace vx::plugin {
namespace {

constexpr size_t kBlockFrames = 16384; // 64 KiB of 16-bit stereo
// How often a thread that waits for the receiver checks that the receiver still exists.
constexpr uint32_t kReceiverCheckMs = 250;
constexpr auto kFullQueuePause = std::chrono::milliseconds(20);

// One of the two records handed over in turn.
struct Block {
    XaDecoderBlock record{};
    std::vector<int16_t> pcm = std::vector<int16_t>(kBlockFrames * 2);

    Block() { record.event = VxCreateEvent(0, 0); }
    ~Block() { VxCloseEvent(record.event); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
};

enum class Handback { Released, Stopped, ReceiverGone };

class Session {
public:
    Session(const VxFfmpegApi* api, VxAvInput* input, std::string name, const DecodeTarget& target)
        : api_(api), input_(input, api->InputClose), decoder_(nullptr, api->DecoderClose),
          name_(std::move(name)), target_(target) {}

    // The thread reads its own handle from here: VxCreateThread returns it only after the
    // thread may already run.
    void SetThreadHandle(VxHandle handle) {
        std::lock_guard lock(mutex_);
        thread_ = handle;
        cv_.notify_one();
    }

    void Run() {
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return thread_ != 0; });
        }
        char why[512] = {};
        VxAvDecoder* decoder = nullptr;
        const int32_t rc = api_->DecoderOpen(input_.release(), &decoder, why, sizeof why);
        decoder_.reset(decoder);
        if (rc != 0) {
            std::fprintf(stderr, "vexcord: cannot decode \"%s\": %s\n", name_.c_str(), why);
            post(target_.errorMessage, thread_);
            return;
        }
        decode();
    }

private:
    void decode() {
        Block* handedOut = nullptr; // posted and not yet given back
        for (int next = 0;; next ^= 1) {
            Block& block = blocks_[next];
            size_t frames = 0;
            const int32_t rc = fill(block, &frames);
            // The receiver gets one block at a time. It may post a block back to itself to
            // finish it later, and the next one must not overtake it.
            if (handedOut && handBack(*handedOut) != Handback::Released)
                return;
            handedOut = nullptr;
            if (frames > 0) {
                block.record.data = reinterpret_cast<uint8_t*>(block.pcm.data());
                block.record.bytesLeft = static_cast<uint32_t>(frames * 4);
                block.record.progress = api_->DecoderProgress(decoder_.get());
                block.record.stop = 0;
                block.record.thread = thread_;
                if (!post(target_.dataMessage, reinterpret_cast<uintptr_t>(&block.record)))
                    return;
                handedOut = &block;
            }
            if (rc != 0 || frames < kBlockFrames) {
                // The last block is given back before the end is told, so the receiver can
                // still post it to itself and nothing of this session is in use afterwards.
                if (handedOut && handBack(*handedOut) != Handback::Released)
                    return;
                if (rc != 0)
                    std::fprintf(stderr, "vexcord: decoding \"%s\" failed: %s\n", name_.c_str(),
                                 api_->DecoderErrorText(decoder_.get()));
                post(rc != 0 ? target_.errorMessage : target_.endMessage, thread_);
                return;
            }
        }
    }

    int32_t fill(Block& block, size_t* frames) {
        *frames = 0;
        while (*frames < kBlockFrames) {
            size_t got = 0;
            const int32_t rc = api_->DecoderRead(decoder_.get(), block.pcm.data() + *frames * 2,
                                                 kBlockFrames - *frames, &got);
            *frames += got;
            if (rc != 0)
                return rc;
            if (got == 0)
                break;
        }
        return 0;
    }

    Handback handBack(Block& block) {
        for (;;) {
            if (VxWaitForHandle(block.record.event, kReceiverCheckMs) == VX_WAIT_SIGNALLED)
                return block.record.stop ? Handback::Stopped : Handback::Released;
            // Its queue went with it, and the messages that carried the block.
            if (!VxThreadHasQueue(target_.threadId))
                return Handback::ReceiverGone;
        }
    }

    // False when the receiver is gone.
    bool post(uint32_t message, uintptr_t wParam) {
        while (!VxPostThreadMessage(target_.threadId, message, wParam, target_.userValue)) {
            if (!VxThreadHasQueue(target_.threadId))
                return false;
            std::this_thread::sleep_for(kFullQueuePause); // its queue is full
        }
        return true;
    }

    const VxFfmpegApi* api_;
    std::unique_ptr<VxAvInput, void (*)(VxAvInput*)> input_;
    std::unique_ptr<VxAvDecoder, void (*)(VxAvDecoder*)> decoder_;
    std::string name_; // for messages only: the file is open already
    DecodeTarget target_;
    std::mutex mutex_;
    std::condition_variable cv_;
    VxHandle thread_ = 0;
    Block blocks_[2];
};

// The starter and the thread share the session; the last one to let go frees it.
void runSession(void* argument) {
    std::shared_ptr<Session> session;
    {
        std::unique_ptr<std::shared_ptr<Session>> box(
            static_cast<std::shared_ptr<Session>*>(argument));
        session = std::move(*box);
    }
    session->Run();
}

} // namespace

bool StartDecoding(const VxFfmpegApi* api, VxAvInput* input, const std::string& fileName,
                   const DecodeTarget& target) {
    std::shared_ptr<Session> session;
    try {
        session = std::make_shared<Session>(api, input, fileName, target);
    } catch (const std::bad_alloc&) {
        api->InputClose(input);
        return false;
    }
    auto box = std::make_unique<std::shared_ptr<Session>>(session);
    const VxHandle thread = VxCreateThread(runSession, box.get());
    if (thread == 0)
        return false;
    box.release(); // the thread owns it now
    session->SetThreadHandle(thread);
    return true;
}

} // namespace vx::plugin
