// The message protocol as a receiver sees it: blocks in order and one at a time, progress,
// stopping, blocks given back emptied or posted back, receivers that go away, and two
// decodings side by side.

#include <QFile>
#include <future>
#include <gtest/gtest.h>

#include "libs/decoder_consumer.h"
#include "libs/decoder_fixtures.h"
#include "platform/thread_messages.h"
#include "platform/wait_handles.h"
#include "support/file_bytes.h"
#include "support/temp_home.h"

namespace vx::test {
namespace {

// Frames per data block, as the block counts in these tests assume.
constexpr int kBlockFrames = 16384;

const QString& folder() {
    static const QString f = MakeTempFolder(QStringLiteral("protocol"));
    return f;
}

// Computed once: 264600 samples, which is 529200 bytes.
const QByteArray& signalPcm() {
    static const QByteArray pcm = PcmBytes(ToPcm16(DecoderTestSignal()));
    return pcm;
}

// The signal as FLAC: some 8 blocks of audio.
const QString& signalFlac() {
    // The WAV and the FLAC are written on first use only; a flac failure is recorded and the path
    // is still returned.
    static const QString path = [] {
        const QString wav = folder() + QStringLiteral("signal.wav");
        const QString flac = folder() + QStringLiteral("signal.flac");
        WriteFileBytes(wav, WavFile(1, 2, 44100, 16, signalPcm()));
        EXPECT_TRUE(RunTool("flac", {"-s", "-f", "-o", flac, wav}));
        return flac;
    }();
    return path;
}

int blocksFor(qsizetype bytes) {
    // Ceiling division of frames by block size: 529200 bytes is 132300 frames, giving 9 blocks (8
    // full and one of 1228 frames).
    return static_cast<int>((bytes / 4 + kBlockFrames - 1) / kBlockFrames);
}

TEST(DecoderProtocol, BlocksArriveInOrderWithRisingProgressAndOneEnd) {
    const Decoding d = Consume(Decoders().Decode, signalFlac());
    ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
    EXPECT_TRUE(d.pcm == signalPcm());
    EXPECT_EQ(d.blocks, blocksFor(signalPcm().size()));
    EXPECT_EQ(d.emptyBlocks, 0);
    // Progress starts in [0, 100), never falls, and ends at exactly 100.
    ASSERT_FALSE(d.progress.empty());
    EXPECT_GE(d.progress.front(), 0.0);
    EXPECT_LT(d.progress.front(), 100.0);
    for (size_t i = 1; i < d.progress.size(); ++i)
        EXPECT_LE(d.progress[i - 1], d.progress[i]) << "block " << i;
    EXPECT_EQ(d.progress.back(), 100.0);
    EXPECT_TRUE(d.userValuesRight);
    EXPECT_TRUE(d.endNamesThread);
    EXPECT_TRUE(d.threadSignalled);
    EXPECT_EQ(d.messagesAfterwards, 0);
}

// The block with the last frame carries 100 however the length falls on the blocks.
TEST(DecoderProtocol, TheLastBlockCarriesHundredForEveryLength) {
    // Lengths below one block, exactly one block, exactly two blocks and one frame past two, so
    // the last block is sometimes partial and sometimes full.
    for (const int frames : {100, kBlockFrames, 2 * kBlockFrames, 2 * kBlockFrames + 1}) {
        SCOPED_TRACE(frames);
        const QByteArray pcm = signalPcm().left(frames * 4);
        const QString wav = folder() + QStringLiteral("len%1.wav").arg(frames);
        WriteFileBytes(wav, WavFile(1, 2, 44100, 16, pcm));
        const Decoding d = Consume(Decoders().WaveDecode, wav);
        ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
        EXPECT_TRUE(d.pcm == pcm);
        EXPECT_EQ(d.blocks, blocksFor(pcm.size()));
        ASSERT_FALSE(d.progress.empty());
        EXPECT_EQ(d.progress.back(), 100.0);
        // With more than one block, the value before the last must stay below 100.
        if (d.progress.size() > 1) {
            EXPECT_LT(d.progress[d.progress.size() - 2], 100.0);
        }
    }
}

TEST(DecoderProtocol, NoAudioEndsWithoutBlocks) {
    const QString wav = folder() + QStringLiteral("empty-data.wav");
    // A WAV whose data chunk is empty.
    WriteFileBytes(wav, WavFile(1, 2, 44100, 16, QByteArray()));
    const Decoding d = Consume(Decoders().WaveDecode, wav);
    EXPECT_EQ(d.outcome, Decoding::Outcome::Ended);
    EXPECT_EQ(d.blocks, 0);
    EXPECT_NE(d.thread, 0u) << "the end message names the decoder's thread";
    EXPECT_TRUE(d.threadSignalled);
}

TEST(DecoderProtocol, AStopEndsTheDecodingWithoutAnotherMessage) {
    // Index of the last block: 8 for the 9-block signal.
    const int last = blocksFor(signalPcm().size()) - 1;
    // Stops at the first, a middle and the last block; the number of blocks received is the stop
    // index plus one.
    for (const int at : {0, 2, last}) {
        SCOPED_TRACE(at);
        ConsumeOptions o;
        o.stopAtBlock = at;
        const Decoding d = Consume(Decoders().Decode, signalFlac(), o);
        ASSERT_EQ(d.outcome, Decoding::Outcome::Stopped);
        EXPECT_EQ(d.blocks, at + 1);
        EXPECT_TRUE(d.threadSignalled);
        EXPECT_EQ(d.messagesAfterwards, 0);
    }
}

TEST(DecoderProtocol, BlocksGivenBackEmptiedAreFilledAfresh) {
    ConsumeOptions o;
    // With takeAll set the PCM must still come out complete and in order.
    o.takeAll = true;
    const Decoding d = Consume(Decoders().Decode, signalFlac(), o);
    ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
    EXPECT_TRUE(d.pcm == signalPcm());
}

// A receiver that takes part of a block and posts it back to itself to go on later (as a
// reader that fills fixed-size requests does) gets the rest before anything else.
TEST(DecoderProtocol, ABlockPostedBackComesBeforeTheNextOne) {
    ConsumeOptions o;
    o.postBack = true;
    const Decoding d = Consume(Decoders().Decode, signalFlac(), o);
    ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
    EXPECT_TRUE(d.pcm == signalPcm());
}

// The receiver's thread ends while the decoder waits for a block: the decoder notices its
// queue is gone and ends too.
TEST(DecoderProtocol, ADecodingEndsWhenItsReceiverIsGone) {
    // Runs once without and once with releasing before the receiver's thread ends.
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released);
        ConsumeOptions o;
        o.leaveAtBlock = 1;
        o.releaseBeforeLeaving = released;
        const Decoding d = Consume(Decoders().Decode, signalFlac(), o);
        ASSERT_EQ(d.outcome, Decoding::Outcome::Left);
        // The decoder's thread must end within 60 s after its receiver is gone.
        EXPECT_EQ(VxWaitForHandle(d.thread, 60000), VX_WAIT_SIGNALLED);
    }
}

TEST(DecoderProtocol, TwoDecodingsAtOnceReachTheirOwnReceivers) {
    // A different, shorter source: 2 s of the signal without its first 4000 bytes (1000 frames),
    // so each receiver's PCM can be told apart.
    const QByteArray other = PcmBytes(ToPcm16(DecoderTestSignal(2.0, 44100, 2))).mid(4000);
    const QString otherWav = folder() + QStringLiteral("other.wav");
    WriteFileBytes(otherWav, WavFile(1, 2, 44100, 16, other));
    ConsumeOptions first, second;
    // Distinct user values for the two decodings, each checked by its own Consume.
    first.userValue = 1111;
    second.userValue = 2222;
    auto a = std::async(std::launch::async,
                        [&] { return Consume(Decoders().Decode, signalFlac(), first); });
    auto b = std::async(std::launch::async,
                        [&] { return Consume(Decoders().WaveDecode, otherWav, second); });
    const Decoding da = a.get();
    const Decoding db = b.get();
    ASSERT_EQ(da.outcome, Decoding::Outcome::Ended);
    ASSERT_EQ(db.outcome, Decoding::Outcome::Ended);
    EXPECT_TRUE(da.pcm == signalPcm());
    EXPECT_TRUE(db.pcm == other);
    EXPECT_TRUE(da.userValuesRight);
    EXPECT_TRUE(db.userValuesRight);
    // Each decoding runs on a thread of its own.
    EXPECT_NE(da.thread, db.thread);
}

TEST(DecoderProtocol, NoReceiverQueueMeansNoDecoding) {
    // Decode must return 0 and start nothing for this queue value.
    EXPECT_EQ(Decoders().Decode(signalFlac().toUtf8().constData(), 0xFFFFFFF0u, 0, kErrorMessage,
                                kEndMessage, kDataMessage),
              0);
}

TEST(DecoderProtocol, TheWindowAndPlayerHooksChangeNothing) {
    ASSERT_TRUE(Decoders().InitDecode && Decoders().WinampMPEGEOF);
    // Calls the hooks with a null and a non-null window and calls the end hook before decoding;
    // the decoding that follows must be unchanged.
    Decoders().InitDecode(nullptr);
    int window = 0;
    Decoders().InitDecode(&window);
    Decoders().WinampMPEGEOF();
    const Decoding d = Consume(Decoders().Decode, signalFlac());
    ASSERT_EQ(d.outcome, Decoding::Outcome::Ended);
    EXPECT_TRUE(d.pcm == signalPcm());
}

} // namespace
} // namespace vx::test
