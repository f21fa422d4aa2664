/*
 * Presents a decoded audio file as a wave source for the CD writer, pulling 16-bit stereo 44.1 kHz
 * blocks from the program's decoding library through this thread's message queue. Read starts the
 * decoding lazily on first use, copies from the block it holds, and gives each block back by
 * setting its event when it is empty. GetLength decodes the whole file once on a separate thread
 * just to count bytes, and caches the result. Rewind, the destructor and a kStopRead read all stop
 * the decoding, so the next Read starts again from the beginning.
 */
#include "decode/mp3_reader.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <thread>

#include "decode/decoder_library.h"
#include "platform/thread_messages.h"

namespace vx {

CMP3Reader::CMP3Reader(const char* fileName, int decoderKind)
    : fileName_(fileName ? fileName : ""), kind_(decoderKind), format_(CdAudioFormat()) {}

CMP3Reader::~CMP3Reader() {
    Rewind();
}

int CMP3Reader::GetWaveFormat(tWAVEFORMATEX*& format) {
    format = &format_;
    return static_cast<int>(sizeof format_);
}

unsigned CMP3Reader::GetLength() {
    // 0xFFFFFFFF marks "not counted yet". The cached value is clamped to at most 0xFFFFFFFE, so a
    // count never looks uncounted.
    if (length_ != 0xFFFFFFFFu)
        return length_;
    // A queue of its own, so a count never mixes with a reading under way on this thread.
    uint64_t total = 0;
    bool ok = false;
    // join() makes the call synchronous, so total and ok are only read after the worker has
    // returned. Capturing them by reference is therefore sound.
    std::thread([&] {
        VxEnsureMessageQueue();
        const DecoderLibrary* lib = DecoderLibrary::Program();
        const QString name = QFile::decodeName(fileName_.c_str());
        const bool started = lib && (kind_ == kMp3DecoderKind
                                         ? lib->StartCountingDecoder(name, VxGetCurrentThreadId(),
                                                                     0, kWriterDecoderMessages)
                                         : lib->StartDecoder(kind_, name, VxGetCurrentThreadId(), 0,
                                                             kWriterDecoderMessages));
        if (!started)
            return;
        for (;;) {
            VxMessage m{};
            VxGetMessage(&m);
            if (m.message == kWriterDecoderMessages.data) {
                auto* b = reinterpret_cast<XaDecoderBlock*>(m.wParam);
                // Each block's bytesLeft is its full size here, because the counter never takes
                // bytes from it.
                total += b->bytesLeft;
                VxSetEvent(b->event);
            } else if (m.message == kWriterDecoderMessages.end ||
                       m.message == kWriterDecoderMessages.error) {
                // Waits for the decoder thread so that nothing of the decoding is still running
                // when the worker returns.
                VxWaitForHandle(static_cast<VxHandle>(m.wParam), VX_INFINITE);
                ok = m.message == kWriterDecoderMessages.end;
                return;
            }
        }
    }).join();
    // A failed count is not cached, so a later call decodes again.
    if (!ok)
        return 0;
    // Past what 32 bits count, the length is of no use to a CD anyway.
    length_ = static_cast<uint32_t>(std::min<uint64_t>(total, 0xFFFFFFFEu));
    return length_;
}

void CMP3Reader::start() {
    started_ = true;
    VxEnsureMessageQueue();
    VxMessage m{};
    // Empties this thread's queue first, so messages left from an earlier reading are not taken as
    // this one's.
    while (VxPeekMessage(&m, 1)) {
    }
    const DecoderLibrary* lib = DecoderLibrary::Program();
    if (!lib || !lib->StartDecoder(kind_, QFile::decodeName(fileName_.c_str()),
                                   VxGetCurrentThreadId(), 0, kWriterDecoderMessages))
        throw CDWXWaveReader(2);
    decoding_ = true;
}

bool CMP3Reader::nextBlock() {
    while (decoding_) {
        VxMessage m{};
        VxGetMessage(&m);
        if (m.message == kWriterDecoderMessages.data) {
            block_ = reinterpret_cast<XaDecoderBlock*>(m.wParam);
            offset_ = 0;
            // An empty block is given back at once and the wait continues. This keeps Read's copy
            // loop from ever seeing a zero-length block.
            if (block_->bytesLeft > 0)
                return true;
            VxSetEvent(block_->event);
            block_ = nullptr;
        } else if (m.message == kWriterDecoderMessages.end ||
                   m.message == kWriterDecoderMessages.error) {
            VxWaitForHandle(static_cast<VxHandle>(m.wParam), VX_INFINITE);
            decoding_ = false;
            // The decoder thread has ended either way, so decoding_ is cleared before the error is
            // thrown.
            if (m.message == kWriterDecoderMessages.error)
                throw CDWXWaveReader(2);
        }
        // Anything else is not ours to act on while the read waits.
    }
    return false;
}

void CMP3Reader::Read(void* buffer, unsigned bytes) {
    if (bytes == kStopRead) {
        stopDecoding();
        return;
    }
    if (!started_)
        start();
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t wanted = bytes;
    while (wanted > 0) {
        // A held block is consumed before a new one is fetched, because only one block is out at a
        // time.
        if (!block_ && !nextBlock()) {
            // The stream ended early: the recording still gets the bytes it counted on.
            std::memset(out, 0, wanted);
            return;
        }
        const uint32_t take = std::min(block_->bytesLeft, wanted);
        std::memcpy(out, block_->data + offset_, take);
        block_->bytesLeft -= take;
        offset_ += take;
        out += take;
        wanted -= take;
        // The block must be returned as soon as it is drained, or the decoder never posts the next
        // one.
        if (block_->bytesLeft == 0) {
            VxSetEvent(block_->event);
            block_ = nullptr;
            offset_ = 0;
        }
    }
}

void CMP3Reader::stopDecoding() {
    // When the end or error message has already come, only a block still held needs giving back.
    if (!decoding_) {
        if (block_)
            VxSetEvent(block_->event);
        block_ = nullptr;
        return;
    }
    for (;;) {
        // The stop byte lives in a block, so without a held block this waits for the next data
        // message. If the decoding ends first, there is nothing left to stop.
        if (!block_) {
            VxMessage m{};
            VxGetMessage(&m);
            if (m.message == kWriterDecoderMessages.end ||
                m.message == kWriterDecoderMessages.error) {
                VxWaitForHandle(static_cast<VxHandle>(m.wParam), VX_INFINITE);
                break;
            }
            if (m.message != kWriterDecoderMessages.data)
                continue;
            block_ = reinterpret_cast<XaDecoderBlock*>(m.wParam);
        }
        // The thread handle is read before the event is set, because once the block is given back
        // its contents may be reused.
        const VxHandle thread = block_->thread;
        block_->stop = 1;
        VxSetEvent(block_->event);
        VxWaitForHandle(thread, VX_INFINITE);
        break;
    }
    block_ = nullptr;
    offset_ = 0;
    decoding_ = false;
}

void CMP3Reader::Rewind() {
    stopDecoding();
    started_ = false;
}

} // namespace vx
