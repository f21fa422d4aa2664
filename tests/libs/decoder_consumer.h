#pragma once
// The receiving side of the decoder library's message protocol, as a test sees it: the
// built xa_mp3 from the program folder, and a consumer on a thread of its own with its own
// queue that records everything a decoding hands over.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "decode/decoder_abi.h"

namespace vx::test {

struct DecoderEntries {
    XaDecodeFn MP3Decode = nullptr;
    XaDecodeFn MP3Decode2 = nullptr;
    XaDecodeFn WaveDecode = nullptr;
    XaDecodeFn Decode = nullptr;
    XaInitDecodeFn InitDecode = nullptr;
    XaWinampMPEGEOFFn WinampMPEGEOF = nullptr;
    XaReadID3Fn ReadID3 = nullptr;
    XaFreeID3Fn FreeID3 = nullptr;
};

// Loaded once and kept; a missing library or entry fails the test that asks.
const DecoderEntries& Decoders();

inline constexpr uint32_t kErrorMessage = 0x8003;
inline constexpr uint32_t kEndMessage = 0x8004;
inline constexpr uint32_t kDataMessage = 0x8002;

struct ConsumeOptions {
    intptr_t userValue = 0x5A17;
    int stopAtBlock = -1;  // sets the stop byte on this data message (counted from 0)
    bool takeAll = false;  // lowers bytesLeft to 0 before giving a block back
    bool postBack = false; // takes half a block, posts the block back to itself, then the rest
    int leaveAtBlock = -1; // the receiver ends on this data message without giving it back
    bool releaseBeforeLeaving = false; // ... or gives it back first
};

struct Decoding {
    enum class Outcome { NotStarted, Ended, Failed, Stopped, Left, TimedOut };
    Outcome outcome = Outcome::NotStarted;
    QByteArray pcm;
    std::vector<double> progress; // of each data message
    int blocks = 0;
    int emptyBlocks = 0;
    bool userValuesRight = true; // every message carried the user value
    bool endNamesThread = true;  // the end or error message carried the blocks' thread
    VxHandle thread = 0;         // from the blocks, or the end or error message
    bool threadSignalled = false;
    int messagesAfterwards = 0; // after the end, the error or the stop
    int postedWhenRefused = 0;  // messages found after an entry returned 0
};

// Runs entry on a consumer thread and reads the decoding to its last message (or gives up
// after a generous time, so a hang fails instead of stopping the suite).
Decoding Consume(XaDecodeFn entry, const QString& path, const ConsumeOptions& options = {});

} // namespace vx::test
