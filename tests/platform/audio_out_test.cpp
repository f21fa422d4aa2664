// AudioOut's null backend: what the sound-card plug-in plays on machines without sound.

#include <QFile>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include "platform/audio_out.h"
#include "platform/audio_queue.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// The block is eight 16-bit samples, that is four stereo frames or 16 bytes. The second write
// passes only its first 8 bytes, two frames, so 6 frames are played and the capture file holds the
// 16 bytes followed by the first 8 again.
TEST(AudioOut, TheNullBackendConsumesWholeFramesAndCapturesThem) {
    const QString capture = test::MakeTempFolder(QStringLiteral("audio")) + "out.pcm";
    // Pace is 0.0 here, so writes do not wait for real time. Every byte played goes to the capture
    // file.
    auto out = AudioOut::OpenNull({44100, 2, {}}, 0.0, capture.toStdString());
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->BackendName(), "null");
    const int16_t block[8] = {1, -1, 2, -2, 3, -3, 4, -4};
    EXPECT_TRUE(out->Write(block, sizeof block));
    EXPECT_TRUE(out->Write(block, 8));
    EXPECT_TRUE(out->Drain());
    EXPECT_EQ(out->FramesPlayed(), 6u);
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(reinterpret_cast<const char*>(block), 16) +
                               QByteArray(reinterpret_cast<const char*>(block), 8));
}

// With the environment naming the null output, Auto opens it even with a default format. The pace
// variable is set to 0 so that the large write returns at once.
TEST(AudioOut, TheEnvironmentCanForceTheNullBackend) {
    setenv("VEXCORD_AUDIO_OUT", "null", 1);
    setenv("VEXCORD_NULL_AUDIO_PACE", "0", 1);
    auto out = AudioOut::Open(AudioOut::Backend::Auto, {});
    unsetenv("VEXCORD_AUDIO_OUT");
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->BackendName(), "null");
    // 88200 × 2 zero samples make 352800 bytes, which is 88200 stereo frames of 4 bytes.
    std::vector<int16_t> second(88200 * 2, 0);
    EXPECT_TRUE(out->Write(second.data(), second.size() * 2)); // no waiting at pace 0
    EXPECT_EQ(out->FramesPlayed(), 88200u);
}

TEST(AudioOut, TheNullBackendHoldsWritesWhilePausedAndKeepsItsPaceAfterwards) {
    // At pace 1.0 the null backend plays in real time: 4410 frames at 44100 Hz take about a tenth
    // of a second.
    auto out = AudioOut::OpenNull({44100, 2, {}}, 1.0, "");
    std::vector<int16_t> tenth(4410 * 2, 1);
    out->Pause();
    // The write blocks on another thread while the output is paused. The main thread checks after
    // 150 ms that no frame was counted, then resumes and joins.
    std::thread writer([&] { EXPECT_TRUE(out->Write(tenth.data(), tenth.size() * 2)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(out->FramesPlayed(), 0u); // nothing is taken in while paused
    // The clock starts at Resume, so the 150 ms spent paused is not counted.
    const auto resumed = std::chrono::steady_clock::now();
    out->Resume();
    writer.join();
    // The pause is not made up for by playing faster: a tenth of a second still takes it.
    EXPECT_GE(std::chrono::steady_clock::now() - resumed, std::chrono::milliseconds(95));
    EXPECT_EQ(out->FramesPlayed(), 4410u);
}

TEST(AudioOut, OutputsEndWithTheNullOne) {
    // The list of outputs ends with "null", and that name can be given as the device. An unknown
    // device makes Open return null and fill the error string.
    const std::vector<std::string> outputs = AudioOut::ListOutputs();
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(outputs.back(), "null");
    AudioOut::Format f;
    f.device = "null";
    auto out = AudioOut::Open(AudioOut::Backend::Auto, f);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->BackendName(), "null");
    f.device = "no such output, surely";
    std::string error;
    EXPECT_EQ(AudioOut::Open(AudioOut::Backend::Auto, f, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

class AudioQueueTest : public ::testing::Test {
protected:
    // Returns the whole capture file, or an empty array when it cannot be opened, so a missing
    // file fails the comparisons.
    QByteArray captured() {
        QFile f(capture);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Makes the given number of stereo frames of 16-bit samples, 4 bytes each, with samples
    // counting up from the start value: ramp(2, 5) holds 5, 6, 7, 8. Distinct values let the
    // capture show both order and loss.
    static QByteArray ramp(int frames, int from = 0) {
        QByteArray b(frames * 4, Qt::Uninitialized);
        auto* s = reinterpret_cast<int16_t*>(b.data());
        for (int i = 0; i < frames * 2; ++i)
            s[i] = int16_t(from + i);
        return b;
    }
    // The capture file of the null output, inside a temporary folder.
    QString capture = test::MakeTempFolder(QStringLiteral("queue")) + "out.pcm";
};

TEST_F(AudioQueueTest, TakesWholeFramesUpToItsCapacityAndPlaysThemInOrder) {
    // The pushes show a capacity of 4000 bytes. The queue takes 4 of the first 6 bytes, then 3996
    // of the next 5996, which fills it to 4000. With the output paused nothing leaves, so there is
    // no room for even one more frame.
    AudioQueue q(AudioOut::OpenNull({}, 0.0, capture.toStdString()), 4000, 1000);
    q.Pause(); // so that nothing leaves while it fills
    const QByteArray audio = ramp(1500);
    EXPECT_EQ(q.Push(audio.constData(), 6), 4u); // half a frame stays out
    EXPECT_EQ(q.Push(audio.constData() + 4, size_t(audio.size()) - 4), 3996u);
    EXPECT_FALSE(q.WaitForRoom(4, std::chrono::milliseconds(50)));
    q.Resume();
    // Once all 4000 bytes have played, the remaining 2000 bytes fit. All 1500 frames, 6000 bytes,
    // then reach the capture in order.
    EXPECT_TRUE(q.WaitForRoom(4000, std::chrono::seconds(5)));
    EXPECT_EQ(q.Push(audio.constData() + 4000, size_t(audio.size()) - 4000), 2000u);
    EXPECT_TRUE(q.WaitUntilPlayed(std::chrono::seconds(5)));
    EXPECT_EQ(q.FramesPlayed(), 1500u);
    EXPECT_TRUE(captured() == audio);
}

TEST_F(AudioQueueTest, FlushDropsWhatWaitsAndCountsAgainFromZero) {
    // The 40000-byte capacity holds all 8000 bytes of the 2000 frames pushed while paused, so
    // nothing is refused before Flush.
    AudioQueue q(AudioOut::OpenNull({}, 0.0, capture.toStdString()), 40000, 1000);
    const QByteArray first = ramp(200);
    q.Push(first.constData(), size_t(first.size()));
    ASSERT_TRUE(q.WaitUntilPlayed(std::chrono::seconds(5)));
    q.Pause();
    const QByteArray dropped = ramp(2000, 7);
    q.Push(dropped.constData(), size_t(dropped.size()));
    // Flush drops the 2000 waiting frames and sets the played count back to 0. After 100 more
    // frames the count reads 100, and the capture holds only the first and last blocks.
    q.Flush();
    EXPECT_EQ(q.FramesPlayed(), 0u);
    q.Resume();
    const QByteArray after = ramp(100, 3);
    q.Push(after.constData(), size_t(after.size()));
    ASSERT_TRUE(q.WaitUntilPlayed(std::chrono::seconds(5)));
    EXPECT_EQ(q.FramesPlayed(), 100u);
    EXPECT_TRUE(captured() == first + after);
}

TEST_F(AudioQueueTest, VolumeIsAppliedAsTheAudioLeaves) {
    AudioQueue q(AudioOut::OpenNull({}, 0.0, capture.toStdString()), 4000, 400);
    q.SetVolume(32768);
    const int16_t in[4] = {32767, -32768, 3, -3};
    q.Push(in, sizeof in);
    ASSERT_TRUE(q.WaitUntilPlayed(std::chrono::seconds(5)));
    const QByteArray out = captured();
    // Two stereo frames of 16-bit samples leave as 8 bytes.
    ASSERT_EQ(out.size(), 8);
    const auto* s = reinterpret_cast<const int16_t*>(out.constData());
    EXPECT_EQ(s[0], 16383); // 32767 x 32768 / 65535, towards zero
    // The same rule gives the rest: -32768 × 32768 / 65535 is -16384.25, cut to -16384; 3 gives
    // 1.5, cut to 1; -3 gives -1.5, cut to -1.
    EXPECT_EQ(s[1], -16384);
    EXPECT_EQ(s[2], 1);
    EXPECT_EQ(s[3], -1);
}

// A device that refuses every write.
class RefusingOutput : public AudioOut {
public:
    // Write is the only member that fails. The others do nothing or report success, and the play
    // count stays 0.
    bool Write(const void*, size_t) override { return false; }
    bool Drain() override { return true; }
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    uint64_t FramesPlayed() const override { return 0; }
    const char* BackendName() const override { return "refusing"; }
};

TEST_F(AudioQueueTest, AFailedDeviceTakesNothingMore) {
    // Waiting for the 10 frames still returns true once the device has refused them, so a failed
    // device does not hang the caller. After that the queue reports Failed, has no room, and takes
    // 0 bytes.
    AudioQueue q(std::make_unique<RefusingOutput>(), 4000, 400);
    const QByteArray audio = ramp(10);
    q.Push(audio.constData(), size_t(audio.size()));
    EXPECT_TRUE(q.WaitUntilPlayed(std::chrono::seconds(5)));
    EXPECT_TRUE(q.Failed());
    EXPECT_FALSE(q.WaitForRoom(4, std::chrono::milliseconds(10)));
    EXPECT_EQ(q.Push(audio.constData(), size_t(audio.size())), 0u);
}

} // namespace
} // namespace vx
