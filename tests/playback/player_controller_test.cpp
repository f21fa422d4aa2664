// The player's controls: which track and position each asks for, and what they show as the
// player reports back; then the controls over the real player, across automatic advances.

#include <QTextStream>

#include "playback/player_controller.h"
#include "playback_fixture.h"

namespace vx {
namespace {

using test::kSector;

// Takes the calls the controls make, and plays what a test says it plays.
class RecordingEngine : public PlayerEngine {
public:
    bool StartPlayback(const PlaybackRequest& r) override {
        starts.push_back(r);
        current = r.track;
        playing = true;
        played = r.position;
        return true;
    }
    void TogglePause() override { ++toggles; }
    void StopPlayback() override { ++stops; }
    int CurrentTrack() const override { return current; }
    bool Playing() const override { return playing; }
    uint32_t PlayedPosition() const override { return played; }
    void SetVolume(uint16_t v) override { volume = v; }
    uint16_t Volume() const override { return volume; }

    std::vector<PlaybackRequest> starts;
    int toggles = 0;
    int stops = 0;
    int current = kNoTrack;
    bool playing = false;
    uint32_t played = 0;
    uint16_t volume = 65535;
};

// Rows as shown: sorted so that track 3 comes first; track 4 is data.
std::vector<PlayerTrack> Rows() {
    return {{3, 20000, 9000, false},
            {1, 0, 3000, false},
            {2, 3000, 17000, false},
            {4, 29000, 5000, true},
            {5, 34000, 6000, false}};
}

class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        controls.SetDrive(0, nullptr, true);
        controls.SetRows(Rows());
        controls.startSeekTimer = [this] { ++timerStarts; };
    }
    std::vector<int> startedTracks() const {
        std::vector<int> t;
        for (const PlaybackRequest& r : engine.starts)
            t.push_back(r.track);
        return t;
    }
    RecordingEngine engine;
    PlayerController controls{engine};
    int timerStarts = 0;
};

TEST_F(PlayerControllerTest, PlayStartsTheFocusedRowOrTheFirst) {
    controls.Play(2);
    EXPECT_EQ(controls.Display().sliderMaximum, 17000 / 75);
    controls.Play(-1);
    controls.Play(17); // no such row: the first
    EXPECT_EQ(startedTracks(), (std::vector<int>{2, 3, 3}));
    const PlaybackRequest& r = engine.starts[0];
    EXPECT_EQ(r.start, 3000u);
    EXPECT_EQ(r.length, 17000u);
    EXPECT_EQ(r.position, 0u);
    EXPECT_TRUE(r.swapByteOrder);

    RecordingEngine idle;
    PlayerController empty(idle);
    empty.Play(-1);
    EXPECT_TRUE(idle.starts.empty());
}

TEST_F(PlayerControllerTest, ADataTrackSetsTheSliderButPlaysNothing) {
    controls.Play(3);
    EXPECT_TRUE(engine.starts.empty());
    EXPECT_EQ(controls.Display().sliderMaximum, 5000 / 75);
}

TEST_F(PlayerControllerTest, PlayWhilePausedResumesWithoutRestarting) {
    controls.Play(1);
    controls.OnPlayerEvent(PlayerEvent::Playing, 1);
    controls.OnPlayerEvent(PlayerEvent::Paused, 0);
    EXPECT_TRUE(controls.Display().pausePressed);
    controls.Play(0);
    EXPECT_EQ(engine.starts.size(), 1u);
    EXPECT_EQ(engine.toggles, 1);
    EXPECT_FALSE(controls.Display().pausePressed);
}

TEST_F(PlayerControllerTest, NextAndPreviousFollowTheRowsAsShownAndPassOverData) {
    controls.Play(0);    // track 3
    controls.Next();     // row 1: track 1
    controls.Next();     // track 2
    controls.Next();     // track 4 is data: track 5
    controls.Next();     // the last row: nothing
    controls.Previous(); // over the data row: track 2
    controls.Previous();
    controls.Previous();
    controls.Previous(); // the first row: nothing
    EXPECT_EQ(startedTracks(), (std::vector<int>{3, 1, 2, 5, 2, 1, 3}));
    RecordingEngine idle;
    PlayerController stopped(idle);
    stopped.SetRows(Rows());
    stopped.Next();
    stopped.Previous();
    EXPECT_TRUE(idle.starts.empty());
}

// Ten seconds back and forward, from what the device has played.
TEST_F(PlayerControllerTest, RewindAndForwardMoveTenSecondsWithinTheTrack) {
    const struct {
        bool forward;
        uint32_t played;
        int64_t expected; // -1: nothing
    } cases[] = {
        {false, 600, -1},   // 8 s
        {false, 750, -1},   // exactly 10 s
        {false, 825, 75},   // 11 s: from 1 s
        {true, 100, 850},   //
        {true, 8249, 8999}, // the last sector
        {true, 8250, -1},   // within the last 10 s
    };
    for (const auto& c : cases) {
        RecordingEngine e;
        PlayerController pc(e);
        pc.SetRows(Rows());
        pc.Play(0); // track 3, 9000 sectors
        e.played = c.played;
        c.forward ? pc.Forward() : pc.Rewind();
        if (c.expected < 0) {
            EXPECT_EQ(e.starts.size(), 1u) << c.played;
        } else {
            ASSERT_EQ(e.starts.size(), 2u) << c.played;
            EXPECT_EQ(e.starts[1].track, 3);
            EXPECT_EQ(e.starts[1].position, uint32_t(c.expected)) << c.played;
        }
    }
    RecordingEngine e;
    PlayerController notPlaying(e);
    notPlaying.SetRows(Rows());
    e.current = 3;
    e.played = 5000;
    notPlaying.Forward();
    notPlaying.Rewind();
    EXPECT_TRUE(e.starts.empty());
}

TEST_F(PlayerControllerTest, EventsSetTheControlsAndTexts) {
    using C = PlayerControl;
    const auto enabled = [&] {
        std::vector<C> on;
        for (int i = 0; i < kPlayerControls; ++i)
            if (controls.Display().enabled[size_t(i)])
                on.push_back(C(i));
        return on;
    };
    EXPECT_EQ(enabled(), std::vector<C>{C::Play});
    EXPECT_EQ(controls.Display().status, "Ready");
    controls.Play(0);
    controls.OnPlayerEvent(PlayerEvent::Playing, 3);
    EXPECT_EQ(enabled().size(), 7u);
    EXPECT_EQ(controls.Display().status, "Playing");
    controls.OnPlayerEvent(PlayerEvent::Paused, 0);
    EXPECT_EQ(enabled(), (std::vector<C>{C::Play, C::Stop, C::Pause}));
    EXPECT_EQ(controls.Display().status, "* Paused *");
    EXPECT_TRUE(controls.Display().pausePressed);
    // Resumed with the Pause button: the button comes up and the player is not paused again.
    controls.OnPlayerEvent(PlayerEvent::Playing, 0);
    EXPECT_FALSE(controls.Display().pausePressed);
    EXPECT_EQ(controls.Display().status, "Playing");
    EXPECT_EQ(engine.toggles, 0);
    controls.OnPlayerEvent(PlayerEvent::Position, 83 * 75 + 40);
    EXPECT_EQ(controls.Display().position, "03 - 01:23");
    EXPECT_EQ(controls.Display().sliderPosition, 83);
    engine.playing = false;
    engine.current = kNoTrack;
    controls.OnPlayerEvent(PlayerEvent::Stopped, 0);
    EXPECT_EQ(enabled(), std::vector<C>{C::Play});
    EXPECT_EQ(controls.Display().status, "Ready");
    // A position that arrives after the stop moves nothing.
    controls.OnPlayerEvent(PlayerEvent::Position, 90 * 75);
    EXPECT_EQ(controls.Display().sliderPosition, 83);
}

TEST_F(PlayerControllerTest, AFinishedTrackStartsTheNextRowUntilTheLast) {
    controls.Play(2); // track 2
    controls.OnPlayerEvent(PlayerEvent::Playing, 2);
    engine.playing = false; // ended by itself: still the current track
    controls.OnPlayerEvent(PlayerEvent::TrackFinished, 0);
    EXPECT_EQ(startedTracks(), (std::vector<int>{2, 5})); // the data row passed over
    EXPECT_EQ(controls.Display().status, "Ready");
    controls.OnPlayerEvent(PlayerEvent::Playing, 5);
    engine.playing = false;
    controls.OnPlayerEvent(PlayerEvent::TrackFinished, 0);
    EXPECT_EQ(engine.starts.size(), 2u);
    EXPECT_EQ(controls.Display().status, "Ready");
    EXPECT_FALSE(controls.Display().enabledFor(PlayerControl::Stop));
}

TEST_F(PlayerControllerTest, TheSliderSeeksWhenLetGoNotWhileHeld) {
    controls.Play(0);
    controls.OnPlayerEvent(PlayerEvent::Playing, 3);
    // Dragging: positions from the player do not move the slider.
    controls.SliderPressed();
    controls.SliderChangedByUser(40);
    controls.SliderChangedByUser(45);
    EXPECT_EQ(timerStarts, 2);
    controls.OnPlayerEvent(PlayerEvent::Position, 75);
    EXPECT_EQ(controls.Display().sliderPosition, 45);
    controls.SeekTimerElapsed(); // still held
    EXPECT_EQ(engine.starts.size(), 1u);
    controls.SliderReleased();
    ASSERT_EQ(engine.starts.size(), 2u);
    EXPECT_EQ(engine.starts[1].position, 45u * 75);
    controls.SeekTimerElapsed(); // nothing left to seek
    EXPECT_EQ(engine.starts.size(), 2u);
    // A key moves it: the seek comes when the timer fires.
    controls.SliderChangedByUser(100);
    EXPECT_EQ(engine.starts.size(), 2u);
    controls.SeekTimerElapsed();
    ASSERT_EQ(engine.starts.size(), 3u);
    EXPECT_EQ(engine.starts[2].position, 7500u);
    controls.OnPlayerEvent(PlayerEvent::Position, 7600);
    EXPECT_EQ(controls.Display().sliderPosition, 101);
}

TEST_F(PlayerControllerTest, VolumeBothWays) {
    controls.SetVolume(50, 100);
    EXPECT_EQ(engine.volume, 32767);
    controls.SetVolume(100, 100);
    EXPECT_EQ(engine.volume, 65535);
    EXPECT_EQ(controls.VolumePosition(100), 100);
    controls.SetVolume(0, 100);
    EXPECT_EQ(controls.VolumePosition(100), 0);
    controls.SetVolume(1 << 30, 1 << 30); // no overflow
    EXPECT_EQ(engine.volume, 65535);
}

// The controls over the real player and a disc image with a data track between audio
// tracks: played from the first track to the end, exactly, with the tray used.
TEST(PlayerControllerOnADisc, PlaysOnToTheEndPassingOverDataAndEjects) {
    image::ImageDisc disc;
    image::ImageTrack data;
    data.data = true;
    data.dataSectors = 40;
    disc.tracks = {test::AudioTrack(90, 1), data, test::AudioTrack(3, 2), test::AudioTrack(50, 3)};
    const QString folder = test::MakeTempFolder(QStringLiteral("ctl"));
    const std::string tray = (folder + "tray.log").toStdString();
    auto readers = test::OpenReadersWith("sim:" + test::WriteImage(disc) + "?traylog=" + tray);
    ASSERT_FALSE(readers.empty());
    CDR* drive = readers.front().get();
    CDDA_TOC toc{};
    ASSERT_EQ(drive->ReadTOC(toc), 0);
    std::vector<PlayerTrack> rows;
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t)
        rows.push_back({int(t), toc.entries[t].startLba, toc.entries[t].lengthSectors,
                        (toc.entries[t].flags & CDDA_TRACK_FLAG_DATA) != 0});
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_TRUE(rows[1].data);

    const std::string capture = (folder + "out.pcm").toStdString();
    test::EventLog events;
    SoundCardPlayer player({drive}, test::NullOutput(0, capture), &events.queue);
    PlayerController controls(player);
    controls.SetDrive(0, drive, false);
    controls.SetRows(rows);
    controls.Play(-1);
    // The window's part: each event handed to the controls on their own thread.
    int finished = 0;
    for (int i = 0; i < 100000 && finished < 3; ++i) {
        const auto n = events.queue.Next(std::chrono::seconds(20));
        ASSERT_TRUE(n.has_value());
        controls.OnPlayerEvent(n->event, n->value);
        finished += n->event == PlayerEvent::TrackFinished;
    }
    EXPECT_TRUE(test::Captured(capture) == test::Bytes(disc.tracks[0].samples) +
                                               test::Bytes(disc.tracks[2].samples) +
                                               test::Bytes(disc.tracks[3].samples));
    EXPECT_EQ(controls.Display().status, "Ready");
    EXPECT_TRUE(controls.Display().enabledFor(PlayerControl::Play));
    EXPECT_FALSE(controls.Display().enabledFor(PlayerControl::Stop));

    controls.Eject();
    controls.CloseTray();
    QFile log(QString::fromStdString(tray));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"unlock", "eject", "load"}));
}

} // namespace
} // namespace vx
