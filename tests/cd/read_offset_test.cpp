// The read offset: a reading shifted by N stereo frames is the disc's audio from N frames
// later, across track boundaries, in every read mode, with silence only off the disc.

#include <QFile>
#include <gtest/gtest.h>

#include "cd_image/hard_discs.h"
#include "reader_fixture.h"

namespace vx::test {
namespace {

struct Disc {
    std::string cue;
    std::vector<uint8_t> pcm; // the whole disc, as the image holds it
    std::vector<uint32_t> starts, lengths;
};

std::vector<uint8_t> readBin(const std::string& cue) {
    QFile f(QString::fromStdString(cue.substr(0, cue.size() - 4) + ".bin"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return {all.begin(), all.end()};
}

Disc makeDisc(const image::ImageDisc& image, const char* name) {
    Disc d;
    d.cue = WriteImage(image, name);
    d.pcm = readBin(d.cue);
    uint32_t at = 0;
    for (const image::ImageTrack& t : image.tracks) {
        d.starts.push_back(at);
        d.lengths.push_back(image::TrackSectors(t));
        at += d.lengths.back();
    }
    return d;
}

// Three tracks of music: every shifted sample differs from its neighbours.
const Disc& musicDisc() {
    static const Disc d = [] {
        image::ImageDisc disc;
        disc.tracks = {AudioTrack(40, 1), AudioTrack(25, 2), AudioTrack(31, 3)};
        return makeDisc(disc, "offset");
    }();
    return d;
}

const char* modeName(ReadMode m) {
    return kReadModeNames[int(m)];
}

constexpr ReadMode kModes[] = {ReadMode::Normal, ReadMode::AudioResync,
                               ReadMode::AdvancedAudioResync, ReadMode::ErrorRecovery,
                               ReadMode::ErrorRecoveryRepair};

// Every track in every read mode, for offsets inside a sector, of whole sectors, and the
// largest either way: the first track's start and the last track's end reach off the disc
// (silence), the others take their neighbours' samples.
TEST(ReadOffset, EveryTrackIsTheDiscShiftedInEveryReadMode) {
    const Disc& d = musicDisc();
    ASSERT_FALSE(d.pcm.empty());
    auto readers = OpenReadersWith(d.cue);
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    for (ReadMode mode : kModes) {
        for (int32_t offset : {1, -1, 6, -48, 588, -588, 667, -1175, 5880, -5880}) {
            for (uint32_t spr : {12u, 5u}) {
                for (size_t t = 0; t < d.starts.size(); ++t) {
                    SCOPED_TRACE(std::string(modeName(mode)) + " offset " + std::to_string(offset) +
                                 " S=" + std::to_string(spr) + " track " + std::to_string(t + 1));
                    const Reading r = ReadThroughBlocks(drive, d.starts[t], d.lengths[t], spr, mode,
                                                        524288, offset);
                    ASSERT_TRUE(r.started);
                    EXPECT_FALSE(r.failed);
                    EXPECT_TRUE(r.sawLast);
                    EXPECT_DOUBLE_EQ(r.lastPercent, 100.0);
                    EXPECT_TRUE(r.audio ==
                                ShiftedSectors(d.pcm, d.starts[t], d.lengths[t], offset));
                }
            }
        }
    }
}

// A reading wholly off the disc after the shift reads nothing and is silence; one that
// ends at the lead-out is cut there; an offset beyond ten sectors is refused.
TEST(ReadOffset, ReadingsThatReachOffTheDisc) {
    const Disc& d = musicDisc();
    auto readers = OpenReadersWith(d.cue);
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    const uint32_t leadOut = uint32_t(d.pcm.size() / 2352);
    struct Case {
        uint32_t start, length;
        int32_t offset;
    };
    const Case cases[] = {
        {0, 10, -5880},           // all before sector 0
        {0, 11, -5880},           // one sector of audio at the end
        {leadOut - 10, 10, 5880}, // all past the lead-out
        {leadOut - 3, 3, 1},      // the last frame is silence
        {0, leadOut, 2941},       // the whole disc
        {0, leadOut, -2941},
    };
    for (ReadMode mode : kModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(modeName(mode)) + " " + std::to_string(c.start) + "+" +
                         std::to_string(c.length) + " offset " + std::to_string(c.offset));
            const Reading r =
                ReadThroughBlocks(drive, c.start, c.length, 4, mode, 524288, c.offset);
            ASSERT_TRUE(r.started);
            EXPECT_FALSE(r.failed);
            EXPECT_TRUE(r.sawLast);
            EXPECT_TRUE(r.audio == ShiftedSectors(d.pcm, c.start, c.length, c.offset));
        }
    }
    ASSERT_TRUE(drive.StartBuffers(524288, 12, ReadMode::Normal));
    EXPECT_FALSE(drive.StartReading(0, 10, kBlockMessage, 5881));
    EXPECT_FALSE(drive.StartReading(0, 10, kBlockMessage, -5881));
    EXPECT_TRUE(drive.StopReading());
}

// The sectors the shift reaches are read from the disc: an unreadable sector well inside the
// next track fails the reading of the track before only when shifted onto it.
TEST(ReadOffset, TheNeighbouringSectorsAreRead) {
    const Disc& d = musicDisc();
    const uint32_t next = d.starts[1];
    auto readers = OpenReadersWith("sim:" + d.cue + "?error=" + std::to_string(next + 9));
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    for (ReadMode mode : kModes) {
        SCOPED_TRACE(modeName(mode));
        EXPECT_TRUE(ReadThroughBlocks(drive, 0, next, 12, mode, 524288, 5880).failed);
        EXPECT_FALSE(ReadThroughBlocks(drive, 0, next, 12, mode, 524288, 0).failed);
        EXPECT_FALSE(ReadThroughBlocks(drive, 0, next, 12, mode, 524288, -5880).failed);
    }
}

// The secure modes on a drive that lands off target, over silence, near-silence and track
// edges: a shifted track comes back exact or its reading reports its doubt, never a guess
// passed as exact.
TEST(ReadOffset, SecureModesStayExactOnHardDiscsWithJitter) {
    for (const image::HardDisc& hard : image::HardDiscs()) {
        const Disc d = makeDisc(hard.disc, "hard");
        ASSERT_FALSE(d.pcm.empty()) << hard.name;
        for (ReadMode mode : {ReadMode::AudioResync, ReadMode::ErrorRecoveryRepair}) {
            for (int32_t offset : {-1234, 667}) {
                auto readers = OpenReadersWith("sim:" + d.cue + "?jitter=7&seed=3");
                ASSERT_FALSE(readers.empty());
                CDR& drive = *readers.front();
                CDDA_TOC toc{};
                ASSERT_EQ(drive.ReadTOC(toc), 0);
                for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
                    const CDDA_TOC_ENTRY& e = toc.entries[t];
                    SCOPED_TRACE(std::string(hard.name) + " " + modeName(mode) + " offset " +
                                 std::to_string(offset) + " track " + std::to_string(t));
                    const Reading r = ReadThroughBlocks(drive, e.startLba, e.lengthSectors, 27,
                                                        mode, 524288, offset);
                    ASSERT_FALSE(r.failed);
                    const bool exact =
                        r.audio == ShiftedSectors(d.pcm, e.startLba, e.lengthSectors, offset);
                    // Shifted, a track may end in silence that runs on past it, which
                    // no read can place: then the reading says so.
                    EXPECT_TRUE(exact || r.syncFailures > 0);
                    if (std::string(hard.name) == "plain music")
                        EXPECT_TRUE(exact);
                }
            }
        }
    }
}

} // namespace
} // namespace vx::test
