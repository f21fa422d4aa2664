// The disc poll: only changes are acted on, a change of drive always is, and the states of a
// simulated drive come out in order.

#include <gtest/gtest.h>

#include "cd/cdda_api.h"
#include "cd/reader_fixture.h"
#include "rip/disc_poll.h"

namespace vx {
namespace {

TEST(DiscPoll, ActsOnChangesOnly) {
    const struct {
        int drive;
        int result;
        bool changed;
        const char* status;
        bool clear;
        bool readToc;
    } ticks[] = {
        {0, CDDA_ERR_NOT_READY, true, "Not Ready", true, false},
        {0, CDDA_ERR_FAILED, false, "", false, false}, // any other result is "not ready" too
        {0, CDDA_ERR_READING_TOC, true, "Reading TOC", false, false},
        {0, CDDA_OK, true, "Ready", false, true},
        {0, CDDA_OK, false, "", false, false},
        {1, CDDA_OK, true, "Ready", false, true}, // another drive in the same state
        {1, CDDA_ERR_NO_DISC, true, "No disc", true, false},
        {1, CDDA_ERR_NO_DISC, false, "", false, false},
        {1, CDDA_OK, true, "Ready", false, true},
    };
    DiscPoll poll;
    EXPECT_EQ(poll.State(), DiscState::Unknown);
    int i = 0;
    for (const auto& t : ticks) {
        const DiscPollAction a = poll.Tick(t.drive, t.result);
        EXPECT_EQ(a.changed, t.changed) << "tick " << i;
        EXPECT_EQ(a.status, QString::fromLatin1(t.status)) << "tick " << i;
        EXPECT_EQ(a.clearDisplay, t.clear) << "tick " << i;
        EXPECT_EQ(a.readToc, t.readToc) << "tick " << i;
        ++i;
    }
    poll.Forget(); // e.g. after an eject: the disc is read again once it is back
    EXPECT_TRUE(poll.Tick(1, CDDA_OK).readToc);
}

TEST(DiscPoll, ASimulatedDriveGoesThroughItsStates) {
    const std::string cue = test::WriteImage([] {
        image::ImageDisc d;
        d.tracks = {test::AudioTrack(20, 1)};
        return d;
    }());
    auto readers = test::OpenReadersWith("sim:" + cue + "?notready=2&nodisc=1&readingtoc=2");
    ASSERT_FALSE(readers.empty());
    DiscPoll poll;
    QStringList shown;
    int tocReads = 0;
    for (int tick = 0; tick < 8; ++tick) {
        const DiscPollAction a = poll.Tick(0, readers.front()->TestUnitReady());
        if (a.changed)
            shown << a.status;
        tocReads += a.readToc;
    }
    EXPECT_EQ(shown, (QStringList{"Not Ready", "No disc", "Reading TOC", "Ready"}));
    EXPECT_EQ(tocReads, 1);
}

} // namespace
} // namespace vx
