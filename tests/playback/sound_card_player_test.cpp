// The sound-card player on disc images: what reaches the sound output, sample for sample,
// and what the player reports, in order.

#include <thread>

#include "playback_fixture.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::kSector;

// Three tracks: music, a track of three sectors, music.
class SoundCardPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        disc.tracks = {test::AudioTrack(200, 1), test::AudioTrack(3, 2), test::AudioTrack(100, 3)};
        open(test::WriteImage(disc));
        capture = (test::MakeTempFolder(QStringLiteral("play")) + "out.pcm").toStdString();
    }

    // Clears the old readers before opening new ones, so a second call such as the error-image
    // test replaces the drive and re-reads toc for the new image.
    void open(const std::string& device) {
        readers.clear(); // the library lists its drives again only once it is unloaded
        readers = test::OpenReadersWith(device);
        ASSERT_FALSE(readers.empty());
        drive = readers.front().get();
        ASSERT_EQ(drive->ReadTOC(toc), 0);
    }

    // Builds a request for one track of this disc on drive 0. The start and length come from
    // toc.entries indexed by the track number itself, while audio() indexes disc.tracks by number
    // minus one. position is the sector within the track to start from.
    PlaybackRequest track(int number, uint32_t position = 0, bool swap = false) const {
        PlaybackRequest r;
        r.drive = 0;
        r.track = number;
        r.start = toc.entries[number].startLba;
        r.length = toc.entries[number].lengthSectors;
        r.position = position;
        r.swapByteOrder = swap;
        return r;
    }

    // Expected bytes of a track from sector `from` to its end. For example, audio(3, 37) is track
    // 3's samples without their first 37 * kSector bytes.
    QByteArray audio(int number, uint32_t from = 0) const {
        return test::Bytes(disc.tracks[size_t(number - 1)].samples).mid(qsizetype(from) * kSector);
    }

    // Each player gets its own sound output writing to the capture file. Notifications go to the
    // given log's queue, or to the fixture's events when none is given.
    std::unique_ptr<SoundCardPlayer> player(double pace, test::EventLog* log = nullptr) {
        return std::make_unique<SoundCardPlayer>(std::vector<CDR*>{drive},
                                                 test::NullOutput(pace, capture),
                                                 &(log ? log : &events)->queue);
    }

    image::ImageDisc disc;
    std::vector<std::unique_ptr<CDR>> readers;
    CDR* drive = nullptr;
    CDDA_TOC toc{};
    std::string capture;
    test::EventLog events;
};

TEST_F(SoundCardPlayerTest, PlaysExactlyTheTrackWithAndWithoutTheByteSwap) {
    const struct {
        int track;
        bool swap;
    } cases[] = {{1, false}, {1, true}, {2, false}, {3, true}};
    for (const auto& c : cases) {
        // Removes the capture file so that each case compares only the audio of its own player.
        QFile::remove(QString::fromStdString(capture));
        test::EventLog log;
        auto p = player(0, &log);
        ASSERT_TRUE(p->StartPlayback(track(c.track, 0, c.swap)));
        ASSERT_TRUE(log.WaitFor(PlayerEvent::TrackFinished)) << c.track;
        QByteArray expected = audio(c.track);
        // With the swap, each pair of bytes in the expected PCM trades places, so an odd trailing
        // byte would stay as it is.
        if (c.swap)
            for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
                std::swap(expected[i], expected[i + 1]);
        EXPECT_TRUE(test::Captured(capture) == expected)
            << "track " << c.track << " swap " << c.swap;
        EXPECT_EQ(log.Transitions().front(),
                  std::make_pair(PlayerEvent::Playing, uint32_t(c.track)));
        // The last position is the track's end; the track is still the current one.
        ASSERT_GE(log.seen.size(), 3u);
        EXPECT_EQ(log.seen[log.seen.size() - 2].value, toc.entries[c.track].lengthSectors);
        EXPECT_EQ(p->CurrentTrack(), c.track);
        EXPECT_FALSE(p->Playing());
    }
}

TEST_F(SoundCardPlayerTest, StartsOnTheSectorAsked) {
    auto p = player(0);
    ASSERT_TRUE(p->StartPlayback(track(3, 37)));
    ASSERT_TRUE(events.WaitFor(PlayerEvent::TrackFinished));
    EXPECT_TRUE(test::Captured(capture) == audio(3, 37));
}

TEST_F(SoundCardPlayerTest, AMoveWhilePlayingGoesOnFromTheNewSectorOnTheSameThread) {
    auto p = player(2);
    ASSERT_TRUE(p->StartPlayback(track(1)));
    // Waits until a position of 10 sectors is reported, so the move happens mid-track.
    ASSERT_TRUE(events.WaitFor(PlayerEvent::Position, 10));
    ASSERT_TRUE(p->StartPlayback(track(3, 60)));
    // The position changes on the calling thread as StartPlayback returns, without waiting for the
    // playing thread to catch up.
    EXPECT_EQ(p->PlayedPosition(), 60u); // a second skip counts from here at once
    EXPECT_EQ(p->CurrentTrack(), 3);
    ASSERT_TRUE(events.WaitFor(PlayerEvent::TrackFinished));
    // What was played of track 1, then track 3 from sector 60, nothing else.
    const QByteArray got = test::Captured(capture);
    const QByteArray tail = audio(3, 60);
    // The capture must be the first part of track 1 followed by track 3 from sector 60. The head
    // has to be a strict prefix of track 1, so the move cut it short.
    ASSERT_GT(got.size(), tail.size());
    EXPECT_TRUE(got.right(tail.size()) == tail);
    const QByteArray head = got.left(got.size() - tail.size());
    EXPECT_TRUE(head == audio(1).left(head.size()));
    EXPECT_LT(head.size(), audio(1).size());
    using T = std::pair<PlayerEvent, uint32_t>;
    // A move while playing adds no second Playing transition; only the first start and the end
    // appear. Events other than Playing carry 0.
    EXPECT_EQ(events.Transitions(),
              (std::vector<T>{{PlayerEvent::Playing, 1}, {PlayerEvent::TrackFinished, 0}}));
}

TEST_F(SoundCardPlayerTest, PauseAndResumeLoseAndRepeatNoSample) {
    auto p = player(2);
    ASSERT_TRUE(p->StartPlayback(track(1)));
    ASSERT_TRUE(events.WaitFor(PlayerEvent::Position, 20));
    p->TogglePause();
    ASSERT_TRUE(events.WaitFor(PlayerEvent::Paused));
    EXPECT_TRUE(p->Paused());
    // Nothing plays while paused.
    const uint32_t held = p->PlayedPosition();
    const qsizetype capturedAtPause = test::Captured(capture).size();
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(p->PlayedPosition(), held);
    EXPECT_EQ(test::Captured(capture).size(), capturedAtPause);
    p->TogglePause();
    ASSERT_TRUE(events.WaitFor(PlayerEvent::TrackFinished));
    // After the resume the whole of track 1 must be in the capture exactly once, with no gap and
    // no repeat.
    EXPECT_TRUE(test::Captured(capture) == audio(1));
    using T = std::pair<PlayerEvent, uint32_t>;
    // A resume is reported as Playing with 0, whereas a start reports Playing with its track
    // number.
    EXPECT_EQ(events.Transitions(), (std::vector<T>{{PlayerEvent::Playing, 1},
                                                    {PlayerEvent::Paused, 0},
                                                    {PlayerEvent::Playing, 0},
                                                    {PlayerEvent::TrackFinished, 0}}));
}

TEST_F(SoundCardPlayerTest, StopWhilePausedEndsAtOnceAndTheNextPlayIsNotPaused) {
    auto p = player(1);
    ASSERT_TRUE(p->StartPlayback(track(1)));
    p->TogglePause();
    ASSERT_TRUE(events.WaitFor(PlayerEvent::Paused));
    p->StopPlayback();
    // The two-second limit checks that a stop ends a paused player promptly.
    ASSERT_TRUE(events.WaitFor(PlayerEvent::Stopped, std::nullopt, 2s));
    EXPECT_EQ(p->CurrentTrack(), kNoTrack);
    EXPECT_FALSE(p->Playing());

    QFile::remove(QString::fromStdString(capture));
    ASSERT_TRUE(p->StartPlayback(track(3)));
    // The new start must not inherit the pause from before the stop.
    EXPECT_FALSE(p->Paused());
    ASSERT_TRUE(events.WaitFor(PlayerEvent::TrackFinished, std::nullopt, 30s));
    EXPECT_TRUE(test::Captured(capture) == audio(3));
    using T = std::pair<PlayerEvent, uint32_t>;
    EXPECT_EQ(events.Transitions(), (std::vector<T>{{PlayerEvent::Playing, 1},
                                                    {PlayerEvent::Paused, 0},
                                                    {PlayerEvent::Stopped, 0},
                                                    {PlayerEvent::Playing, 3},
                                                    {PlayerEvent::TrackFinished, 0}}));
}

TEST_F(SoundCardPlayerTest, PlayRightAfterStopPlays) {
    auto p = player(1);
    ASSERT_TRUE(p->StartPlayback(track(1)));
    p->StopPlayback();
    // Starts again at once after the stop, without waiting for the Stopped event.
    ASSERT_TRUE(p->StartPlayback(track(2)));
    ASSERT_TRUE(events.WaitFor(PlayerEvent::TrackFinished));
    using T = std::pair<PlayerEvent, uint32_t>;
    EXPECT_EQ(events.Transitions(), (std::vector<T>{{PlayerEvent::Playing, 1},
                                                    {PlayerEvent::Stopped, 0},
                                                    {PlayerEvent::Playing, 2},
                                                    {PlayerEvent::TrackFinished, 0}}));
    // Track 2 whole, after whatever track 1 played before the stop.
    EXPECT_TRUE(test::Captured(capture).endsWith(audio(2)));
}

TEST_F(SoundCardPlayerTest, ThePositionIsWhatTheDeviceHasPlayedNotWhatWasReadAhead) {
    auto p = player(1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(p->StartPlayback(track(1)));
    ASSERT_TRUE(events.WaitFor(PlayerEvent::Position, 8));
    std::this_thread::sleep_for(300ms);
    const uint32_t played = p->PlayedPosition();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // At real time the device cannot have played more than the time gone by, while the
    // reading runs up to 240 sectors ahead of it.
    EXPECT_LE(played, uint32_t(elapsed * 75) + 1);
    // Position 8 was already reported, so the played position is at least that.
    EXPECT_GE(played, 8u);
    for (const PlayerNotification& n : events.seen)
        if (n.event == PlayerEvent::Position) {
            EXPECT_LE(n.value, uint32_t(elapsed * 75) + 1);
        }
    p->StopPlayback();
    ASSERT_TRUE(events.WaitFor(PlayerEvent::Stopped));
}

TEST_F(SoundCardPlayerTest, UnreadableSectorsPlayAsSilenceAndAreCounted) {
    // Reopens the drive on an image whose sectors 12 and 13 fail. The open() call replaces the
    // drive and toc.
    open("sim:" + test::WriteImage(disc, "errors") + "?error=12-13");
    auto p = player(0);
    ASSERT_TRUE(p->StartPlayback(track(1)));
    ASSERT_TRUE(events.WaitFor(PlayerEvent::TrackFinished));
    // One read of eight sectors, one attempt: its sectors are silent, the rest exact.
    QByteArray expected = audio(1);
    // Zeroes 8 * kSector bytes starting at byte 8 * kSector, the eight sectors read together with
    // the failing ones.
    expected.replace(8 * kSector, 8 * kSector, QByteArray(8 * kSector, '\0'));
    EXPECT_TRUE(test::Captured(capture) == expected);
    EXPECT_EQ(p->ReadErrors(), 8u);
}

TEST_F(SoundCardPlayerTest, VolumeScalesWhatIsPlayed) {
    auto p = player(0);
    p->SetVolume(16384);
    ASSERT_TRUE(p->StartPlayback(track(2)));
    ASSERT_TRUE(events.WaitFor(PlayerEvent::TrackFinished));
    std::vector<int16_t> expected = disc.tracks[1].samples;
    for (int16_t& s : expected)
        s = int16_t(int32_t{s} * 16384 / 65535);
    EXPECT_TRUE(test::Captured(capture) == test::Bytes(expected));
}

// A sound output that fails after some writes, as a device that went away does.
class FailingOutput : public AudioOut {
public:
    // The count of writes that succeed before every later write fails.
    explicit FailingOutput(int goodWrites) : left_(goodWrites) {}
    bool Write(const void*, size_t bytes) override {
        // Uses a post-decrement: with goodWrites 3, the first three calls see 3, 2 and 1 and
        // succeed, and the fourth sees 0 and fails.
        if (left_-- <= 0)
            return false;
        // Four bytes make one frame: two 16-bit channels.
        played_ += bytes / 4;
        return true;
    }
    bool Drain() override { return true; }
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    uint64_t FramesPlayed() const override { return played_; }
    const char* BackendName() const override { return "failing"; }

private:
    int left_;
    uint64_t played_ = 0;
};

TEST_F(SoundCardPlayerTest, AFailingOutputEndsThePlayingAndSaysSo) {
    // The factory hands the player a FailingOutput that allows three writes, so playback fails on
    // the fourth.
    SoundCardPlayer p(
        {drive}, [](std::string*) { return std::make_unique<FailingOutput>(3); }, &events.queue);
    ASSERT_TRUE(p.StartPlayback(track(1)));
    ASSERT_TRUE(events.WaitFor(PlayerEvent::Failed));
    EXPECT_FALSE(p.Playing());
    EXPECT_EQ(p.CurrentTrack(), kNoTrack);
    EXPECT_FALSE(p.LastError().empty());
}

TEST_F(SoundCardPlayerTest, NoOutputNoStart) {
    // This factory reports an error through its argument and returns no output.
    SoundCardPlayer p(
        {drive},
        [](std::string* error) {
            *error = "no sound output device";
            return std::unique_ptr<AudioOut>();
        },
        &events.queue);
    EXPECT_FALSE(p.StartPlayback(track(1)));
    EXPECT_EQ(p.LastError(), "no sound output device");
    EXPECT_FALSE(p.Playing());
    // Drive index 3 is outside the one-drive list given to the player.
    PlaybackRequest noDrive = track(1);
    noDrive.drive = 3;
    EXPECT_FALSE(p.StartPlayback(noDrive));
    // Neither refused start may post any notification; the queue must stay empty for 100 ms.
    EXPECT_FALSE(events.queue.Next(100ms).has_value());
}

} // namespace
} // namespace vx
