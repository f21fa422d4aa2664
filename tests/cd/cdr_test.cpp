/*
 * Exercises the CD readers returned by OpenReadersWith against a cue/bin image of three audio
 * tracks. They are used both directly and behind a "sim:" prefix whose query options inject
 * jitter, read errors, garbled sectors, slow reads, drive states and a damaged TOC. Each reading
 * goes through ReadThroughBlocks, and its Reading result, with the audio, the failure flags, the
 * block count and the progress, is compared byte for byte with the image's own track data.
 * Table-of-contents reading is checked in each TocReadMode, along with CD-Text, damaged image
 * files, the built-in demo disc and the sectors-per-read limit.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>

#include "cd/cdda_api.h"
#include "cd/toc_block.h"
#include "cd/toc_reader.h"
#include "reader_fixture.h"

namespace {

using namespace vx;
using namespace vx::test;

// Pairs an image description with the path of the written image and the first sector of each
// track, counted from zero in image order.
struct TestDisc {
    image::ImageDisc disc;
    std::string path;
    std::vector<uint32_t> starts;
};

// Builds the image once per test process through a function-local static, so every test shares one
// file. The tracks are 320, 150 and 181 sectors long, which gives starts of 0, 320 and 470.
const TestDisc& threeTrackDisc() {
    static TestDisc d = [] {
        TestDisc t;
        t.disc.title = "Reader Test";
        t.disc.tracks = {AudioTrack(320, 1, "One"), AudioTrack(150, 2, "Two"),
                         AudioTrack(181, 3, "Three")};
        t.path = WriteImage(t.disc);
        // Each start is the sum of the sector counts of the tracks before it.
        uint32_t at = 0;
        for (const auto& track : t.disc.tracks) {
            t.starts.push_back(at);
            at += image::TrackSectors(track);
        }
        return t;
    }();
    return d;
}

// These are the bytes the image holds for track i, 2352 per sector, and a reading must equal them
// exactly.
std::vector<uint8_t> expectedTrack(const TestDisc& d, size_t i) {
    return image::TrackBytes(d.disc.tracks[i]);
}

// Indexed by the enumerator's integer value, so this assumes ReadMode runs from 0 to 4 in this
// order.
const char* modeName(ReadMode m) {
    static const char* names[] = {"normal", "resync", "advanced", "recovery", "repair"};
    return names[int(m)];
}

// The image passed in is listed first under the name "disc", and the demo disc is listed last with
// a single "Max" speed.
TEST(CdReaders, ListTheExtraDriveFirstAndTheDemoDiscLast) {
    auto readers = OpenReadersWith(threeTrackDisc().path);
    ASSERT_GE(readers.size(), 2u);
    EXPECT_EQ(readers.front()->Name(), "disc");
    EXPECT_EQ(readers.back()->Name(), CDDA_DEMO_DISC_NAME);
    EXPECT_EQ(readers.back()->SpeedLabels(), QStringList{"Max"});
    EXPECT_EQ(readers.front()->TestUnitReady(), CDDA_OK);
}

// Every mode is tried with blocks of 12 and of 7 sectors. Neither size divides 320, 150 or 181, so
// the last block of each track is always partial.
TEST(CdReaders, EveryReadModeGivesExactlyTheImagesSamples) {
    const TestDisc& d = threeTrackDisc();
    auto readers = OpenReadersWith(d.path);
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    for (ReadMode mode : {ReadMode::Normal, ReadMode::AudioResync, ReadMode::AdvancedAudioResync,
                          ReadMode::ErrorRecovery, ReadMode::ErrorRecoveryRepair}) {
        for (uint32_t sectorsPerRead : {12u, 7u}) {
            for (size_t t = 0; t < d.disc.tracks.size(); ++t) {
                const std::vector<uint8_t> want = expectedTrack(d, t);
                const Reading r = ReadThroughBlocks(
                    drive, d.starts[t], uint32_t(want.size() / 2352), sectorsPerRead, mode);
                SCOPED_TRACE(std::string(modeName(mode)) + " S=" + std::to_string(sectorsPerRead) +
                             " track " + std::to_string(t + 1));
                ASSERT_TRUE(r.started);
                EXPECT_FALSE(r.failed);
                EXPECT_TRUE(r.sawLast);
                EXPECT_DOUBLE_EQ(r.lastPercent, 100.0);
                EXPECT_TRUE(r.audio == want);
            }
        }
    }
}

TEST(CdReaders, RingGeometry) {
    const TestDisc& d = threeTrackDisc();
    auto readers = OpenReadersWith(d.path);
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    // Blocks of 12 sectors hold 12 × 2352 = 28224 bytes, and 524288 / 28224 = 18.58 rounds down to
    // 18 blocks.
    ASSERT_TRUE(drive.StartBuffers(524288, 12, ReadMode::Normal));
    EXPECT_EQ(drive.BlockCount(), 18u);
    ASSERT_TRUE(drive.StopReading());
    // 255 × 2352 = 599760 is more than 524288, yet one block is still made, so the ring never has
    // zero blocks.
    ASSERT_TRUE(drive.StartBuffers(524288, 255, ReadMode::Normal));
    EXPECT_EQ(drive.BlockCount(), 1u); // one block of 255 sectors
    ASSERT_TRUE(drive.StopReading());
    // Block sizes of 0 and of 256 sectors are both refused, so 255 is the largest accepted.
    EXPECT_FALSE(drive.StartBuffers(524288, 0, ReadMode::Normal));
    EXPECT_FALSE(drive.StartBuffers(524288, 256, ReadMode::Normal));

    // A one-block ring still reads a whole track; a reading shorter than a block is one
    // block that is first and last.
    const std::vector<uint8_t> want = expectedTrack(d, 0);
    // 200 sectors fit in one 255-sector block, so the whole reading arrives as that single block.
    Reading big = ReadThroughBlocks(drive, 0, 200, 255, ReadMode::AudioResync);
    EXPECT_EQ(big.blocks, 1u);
    EXPECT_TRUE(std::equal(big.audio.begin(), big.audio.end(), want.begin()));
    EXPECT_EQ(big.audio.size(), 200u * 2352);
    // Five sectors from sector 10 are compared with the track bytes from offset 10 × 2352 = 23520.
    Reading small = ReadThroughBlocks(drive, 10, 5, 12, ReadMode::AudioResync);
    EXPECT_EQ(small.blocks, 1u);
    EXPECT_TRUE(small.sawLast);
    EXPECT_TRUE(std::equal(small.audio.begin(), small.audio.end(), want.begin() + 10 * 2352));
    // 320 sectors in blocks of 10 make 320 / 10 = 32 blocks, all passing through a ring of one
    // block.
    Reading oneRing = ReadThroughBlocks(drive, 0, 320, 10, ReadMode::Normal, 1);
    EXPECT_EQ(oneRing.blocks, 32u);
    EXPECT_TRUE(oneRing.audio == want);
}

TEST(CdReaders, AudioResyncUndoesJitterThatNormalReadingKeeps) {
    const TestDisc& d = threeTrackDisc();
    // The fixed seed makes the simulated jitter repeat the same way on every run.
    auto readers = OpenReadersWith("sim:" + d.path + "?jitter=300&seed=7");
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    ASSERT_TRUE(drive.Name().startsWith("sim:"));
    for (size_t t = 0; t < d.disc.tracks.size(); ++t) {
        const std::vector<uint8_t> want = expectedTrack(d, t);
        const uint32_t length = uint32_t(want.size() / 2352);
        const Reading normal = ReadThroughBlocks(drive, d.starts[t], length, 12, ReadMode::Normal);
        // Requiring the Normal reading to be wrong proves the jitter took effect, so the exact
        // Resync result is not just an undisturbed read.
        EXPECT_FALSE(normal.audio == want) << "the jitter reached the reading";
        const Reading resync =
            ReadThroughBlocks(drive, d.starts[t], length, 12, ReadMode::AudioResync);
        EXPECT_FALSE(resync.failed) << "track " << t + 1;
        EXPECT_FALSE(resync.syncFailed);
        EXPECT_TRUE(resync.audio == want) << "track " << t + 1;
    }
}

TEST(CdReaders, AnUnreadableSectorEndsTheReadingWithAFailedBlock) {
    const TestDisc& d = threeTrackDisc();
    for (ReadMode mode : {ReadMode::Normal, ReadMode::AudioResync, ReadMode::AdvancedAudioResync,
                          ReadMode::ErrorRecovery, ReadMode::ErrorRecoveryRepair}) {
        // Each mode gets a fresh simulated drive on which sectors 350 to 351 fail. They lie 30
        // sectors into track 2, which runs from 320 to 469.
        auto readers = OpenReadersWith("sim:" + d.path + "?error=350-351");
        ASSERT_FALSE(readers.empty());
        const Reading r = ReadThroughBlocks(*readers.front(), 320, 150, 12, mode);
        SCOPED_TRACE(modeName(mode));
        EXPECT_TRUE(r.failed);
        EXPECT_FALSE(r.sawLast);
        // Progress still reaches 100, and failedBytesDone covers all 150 requested sectors, 150 ×
        // 2352 = 352800 bytes, even though the reading stopped early.
        EXPECT_DOUBLE_EQ(r.lastPercent, 100.0);
        EXPECT_EQ(r.failedBytesDone, 150u * 2352u);
        // The blocks before the bad sector arrived intact.
        const std::vector<uint8_t> want = expectedTrack(d, 1);
        // Only what arrived is compared, and it must be a prefix of track 2.
        ASSERT_LE(r.audio.size(), want.size());
        EXPECT_TRUE(std::equal(r.audio.begin(), r.audio.end(), want.begin()));
    }
}

TEST(CdReaders, ASectorThatRecoversOnARetryReadsExactly) {
    const TestDisc& d = threeTrackDisc();
    for (ReadMode mode : {ReadMode::Normal, ReadMode::AudioResync, ReadMode::AdvancedAudioResync,
                          ReadMode::ErrorRecovery, ReadMode::ErrorRecoveryRepair}) {
        // With the ":3" suffix the error at sector 350 does not persist, and every mode, Normal
        // included, must get through it to track 2 exactly.
        auto readers = OpenReadersWith("sim:" + d.path + "?error=350:3");
        ASSERT_FALSE(readers.empty());
        const Reading r = ReadThroughBlocks(*readers.front(), 320, 150, 12, mode);
        EXPECT_FALSE(r.failed) << modeName(mode);
        EXPECT_TRUE(r.audio == expectedTrack(d, 1)) << modeName(mode);
    }
}

// A garbled sector comes back without an error and with wrong samples in it alone: on its
// first N reads with ":N", else on every read, the same wrong samples each time. Normal
// reading and Audio Resync pass a first misread on; the error-recovery modes re-read and
// compare, so a misread that does not come back never reaches their audio: the reading is
// exact or fails. A misread that comes back every time passes every mode.
TEST(CdReaders, AGarbledSectorReadsWrongWithoutAnError) {
    const TestDisc& d = threeTrackDisc();
    const std::vector<uint8_t> want = expectedTrack(d, 1);
    // Sector 350 sits (350 − 320) × 2352 = 70560 bytes into track 2.
    const size_t bad = (350 - 320) * 2352;
    // True only if the reading has the track's length, matches before and after the garbled sector
    // and differs somewhere inside its 2352 bytes.
    const auto onlyTheSectorDiffers = [&](const std::vector<uint8_t>& got) {
        return got.size() == want.size() &&
               std::equal(want.begin(), want.begin() + long(bad), got.begin()) &&
               !std::equal(want.begin() + long(bad), want.begin() + long(bad + 2352),
                           got.begin() + long(bad)) &&
               std::equal(want.begin() + long(bad + 2352), want.end(),
                          got.begin() + long(bad + 2352));
    };
    for (ReadMode mode : {ReadMode::Normal, ReadMode::AudioResync, ReadMode::AdvancedAudioResync,
                          ReadMode::ErrorRecovery, ReadMode::ErrorRecoveryRepair}) {
        // Relies on the ReadMode order: AdvancedAudioResync and the two modes after it count as
        // the comparing modes.
        const bool compares = mode >= ReadMode::AdvancedAudioResync;
        for (const bool once : {true, false}) {
            SCOPED_TRACE(std::string(modeName(mode)) + (once ? " once" : " always"));
            std::vector<uint8_t> firstWrong;
            // Two fresh drives with the same options must garble the same way, and firstWrong
            // carries the first drive's result into the second pass.
            for (int drive = 0; drive < 2; ++drive) {
                auto readers =
                    OpenReadersWith("sim:" + d.path + (once ? "?garble=350:1" : "?garble=350"));
                ASSERT_FALSE(readers.empty());
                const Reading first = ReadThroughBlocks(*readers.front(), 320, 150, 12, mode);
                // The second reading on the same drive comes after a ":1" garble is used up, so it
                // must be exact. With a lasting garble it must repeat the first wrong reading.
                const Reading second = ReadThroughBlocks(*readers.front(), 320, 150, 12, mode);
                EXPECT_FALSE(second.failed);
                if (once && compares) {
                    // A comparing mode may catch the one misread and either fail or re-read its
                    // way to the true data, but it never passes the wrong samples on.
                    EXPECT_TRUE(first.failed || first.audio == want);
                } else {
                    EXPECT_FALSE(first.failed);
                    EXPECT_TRUE(onlyTheSectorDiffers(first.audio));
                    if (drive == 1)
                        EXPECT_TRUE(first.audio == firstWrong) << "not deterministic";
                    firstWrong = first.audio;
                }
                EXPECT_TRUE(second.audio == (once ? want : first.audio));
            }
        }
    }
}

// The slow option keeps the reading going long enough to stop it partway.
TEST(CdReaders, StopReadingEndsASlowReadingAndDropsPostedBlocks) {
    const TestDisc& d = threeTrackDisc();
    auto readers = OpenReadersWith("sim:" + d.path + "?slow=5");
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    // Blocks of 4 sectors for a 500-sector reading make 125 blocks, so many are still to come
    // after the first.
    ASSERT_TRUE(drive.StartBuffers(524288, 4, ReadMode::Normal));
    ASSERT_TRUE(drive.StartReading(0, 500));
    VxMessage msg{};
    // Waits with a timeout for the first posted block. Its wParam carries the block pointer, which
    // goes back to the drive through ReleaseBlock before the stop.
    ASSERT_EQ(VxGetMessageTimeout(&msg, 10000), 1);
    drive.ReleaseBlock(reinterpret_cast<CDRDATA*>(msg.wParam));
    EXPECT_TRUE(drive.StopReading());
    // A zero result from the peek means the queue is empty, so blocks posted before StopReading
    // were taken out.
    EXPECT_EQ(VxPeekMessage(&msg, 0), 0) << "no block of the stopped reading is left queued";
    // The drive reads again afterwards.
    const Reading r = ReadThroughBlocks(drive, 0, 20, 4, ReadMode::Normal);
    EXPECT_TRUE(r.sawLast);
}

TEST(CdReaders, DriveStatesOfASimulatedDrive) {
    const TestDisc& d = threeTrackDisc();
    // The drive must report one not-ready state, two no-disc states and one reading-TOC state
    // before it reports ready, and must then stay ready.
    auto readers = OpenReadersWith("sim:" + d.path + "?notready=1&nodisc=2&readingtoc=1");
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    const int expected[] = {CDDA_ERR_NOT_READY,   CDDA_ERR_NO_DISC, CDDA_ERR_NO_DISC,
                            CDDA_ERR_READING_TOC, CDDA_OK,          CDDA_OK};
    for (int want : expected)
        EXPECT_EQ(drive.TestUnitReady(), want);
}

// Entry 0 holds the lead-out at 320 + 150 + 181 = 651, and track 3 starts at 320 + 150 = 470.
TEST(TocReading, EveryModeOnAnImage) {
    const TestDisc& d = threeTrackDisc();
    auto readers = OpenReadersWith(d.path);
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    TocReadHooks hooks;
    QStringList statuses;
    // Collects the status texts so their order can be checked. The sleep hook does nothing, so
    // waits inside ReadTableOfContents take no time.
    hooks.status = [&](const QString& s) { statuses << s; };
    hooks.sleep = [](int) {};
    CDDA_TOC normal, subcode, autoToc, sessions;
    ASSERT_TRUE(ReadTableOfContents(drive, TocReadMode::Normal, normal, hooks));
    EXPECT_EQ(statuses, (QStringList{"Reading TOC", "Ready"}));
    EXPECT_EQ(normal.lastTrack, 3u);
    EXPECT_EQ(normal.entries[3].startLba, 470u);
    EXPECT_EQ(normal.entries[3].lengthSectors, 181u); // the last track keeps its full length
    EXPECT_EQ(normal.entries[0].startLba, 651u);
    ASSERT_TRUE(ReadTableOfContents(drive, TocReadMode::SubCodeAnalyze, subcode, hooks));
    ASSERT_TRUE(ReadTableOfContents(drive, TocReadMode::Auto, autoToc, hooks));
    for (uint32_t t = 0; t <= 3; ++t) {
        EXPECT_EQ(subcode.entries[t].startLba, normal.entries[t].startLba) << t;
        EXPECT_EQ(autoToc.entries[t].startLba, normal.entries[t].startLba) << t;
        // Entry 0 is the lead-out, and its length is left out of the comparison.
        if (t > 0) {
            EXPECT_EQ(subcode.entries[t].lengthSectors, normal.entries[t].lengthSectors) << t;
        }
    }
    EXPECT_EQ(subcode.firstTrack, 1u);
    EXPECT_EQ(subcode.entries[1].flags & 0x06, 0x02); // audio, marked as found by sub-code
    // The session analysis of a single-session disc gives its tracks.
    ASSERT_TRUE(ReadTableOfContents(drive, TocReadMode::SessionAnalyze, sessions, hooks));
    for (uint32_t t = 0; t <= 3; ++t)
        EXPECT_EQ(sessions.entries[t].startLba, normal.entries[t].startLba) << t;
}

TEST(TocReading, ASuspectTocIsReplacedByTheSubCodeResult) {
    const TestDisc& d = threeTrackDisc();
    // The badtoc option makes the plain TOC one that TocIsSuspect flags. Auto mode must then come
    // back with a TOC that passes and has track 3's true start.
    auto readers = OpenReadersWith("sim:" + d.path + "?badtoc=1");
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    TocReadHooks hooks;
    hooks.sleep = [](int) {};
    CDDA_TOC normal, autoToc;
    ASSERT_TRUE(ReadTableOfContents(drive, TocReadMode::Normal, normal, hooks));
    EXPECT_TRUE(TocIsSuspect(normal));
    ASSERT_TRUE(ReadTableOfContents(drive, TocReadMode::Auto, autoToc, hooks));
    EXPECT_FALSE(TocIsSuspect(autoToc));
    EXPECT_EQ(autoToc.entries[3].startLba, 470u);
}

TEST(CdReaders, CdTextComesBackAsUtf8) {
    TestDisc d;
    // The titles and the performer contain multi-byte UTF-8 sequences, which must come back byte
    // for byte.
    d.disc.title = "Caf\xc3\xa9 Album";
    d.disc.performer = "Ana Sol\xc3\xads";
    d.disc.tracks = {AudioTrack(100, 4,
                                "\xc3\x9c"
                                "ber"),
                     AudioTrack(100, 5, "Zwei")};
    d.path = WriteImage(d.disc, "text");
    auto readers = OpenReadersWith(d.path);
    ASSERT_FALSE(readers.empty());
    // Index 0 of the CD-Text arrays holds the disc's fields, and indexes 1 and 2 hold the two
    // tracks in order.
    auto text = std::make_unique<CDDA_CDTEXT>();
    ASSERT_EQ(readers.front()->ReadCDText(*text), CDDA_OK);
    EXPECT_STREQ(text->titles[0], "Caf\xc3\xa9 Album");
    EXPECT_STREQ(text->performers[0], "Ana Sol\xc3\xads");
    EXPECT_STREQ(text->titles[1], "\xc3\x9c"
                                  "ber");
    EXPECT_STREQ(text->titles[2], "Zwei");
}

TEST(CdReaders, BadImagesReportNoDiscAndNeverCrash) {
    const TestDisc& d = threeTrackDisc();
    const QString folder = MakeTempFolder(QStringLiteral("bad"));
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return (folder + name).toStdString();
    };
    // The shared image's cue sheet and data are read so that damaged variants can be written into
    // a fresh folder.
    QFile cue(QString::fromStdString(d.path));
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    const QByteArray sheet = cue.readAll();
    QFile bin(QString::fromStdString(d.path).replace(".cue", ".bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray data = bin.readAll();
    const std::string missingBin = write("nobin.cue", sheet);
    const std::string garbage =
        write("garbage.cue", QByteArray(400, '\x9c') + QByteArray("TRACK\n\0\xff", 8));
    const std::string cutBin = write("cut.cue", sheet);
    // 480 whole sectors and 100 extra bytes: 480 lies between track 3's start at 470 and the full
    // end at 651.
    write("cut.bin", data.left(480 * 2352 + 100)); // ends inside track 3
    const std::string emptyCue = write("empty.cue", QByteArray());
    const std::string missingFile = (folder + "absent.cue").toStdString();
    // The cut image is left out of this loop because it still opens as a disc.
    for (const std::string& path : {missingBin, garbage, emptyCue, missingFile}) {
        auto readers = OpenReadersWith(path);
        ASSERT_FALSE(readers.empty());
        CDR& drive = *readers.front();
        EXPECT_EQ(drive.TestUnitReady(), CDDA_ERR_NO_DISC) << path;
        CDDA_TOC toc;
        EXPECT_NE(drive.ReadTOC(toc), CDDA_OK);
        std::vector<uint8_t> buffer(2352 * 4);
        EXPECT_NE(drive.ReadAudio(0, 4, buffer.data()), CDDA_OK);
        EXPECT_FALSE(ReadThroughBlocks(drive, 0, 10, 4, ReadMode::Normal).sawLast);
    }
    // A cut data file: the disc ends where the data ends, and reads past it fail.
    auto readers = OpenReadersWith(cutBin);
    ASSERT_FALSE(readers.empty());
    CDR& drive = *readers.front();
    uint32_t leadOut = 0;
    ASSERT_EQ(drive.ReadCapacity(leadOut), CDDA_OK);
    // The partial sector is dropped: 480 × 2352 + 100 bytes leave 480 whole sectors.
    EXPECT_EQ(leadOut, 480u);
    std::vector<uint8_t> buffer(2352 * 4);
    // Sectors 478 to 481 cross the end at 480, so this read fails.
    EXPECT_NE(drive.ReadAudio(478, 4, buffer.data()), CDDA_OK);
    // Sectors 470 to 479 are the ten whole sectors of track 3 that remain, so this reading ends
    // normally and matches the start of track 3.
    const Reading r = ReadThroughBlocks(drive, 470, 10, 4, ReadMode::Normal);
    EXPECT_TRUE(r.sawLast);
    EXPECT_TRUE(std::equal(r.audio.begin(), r.audio.end(), expectedTrack(d, 2).begin()));
}

} // namespace

namespace {

TEST(DemoDisc, HasSilentEdgesAFullScaleTrackAndAQuietOne) {
    auto readers = OpenReadersWith("");
    ASSERT_FALSE(readers.empty());
    CDR& demo = *readers.back();
    ASSERT_EQ(demo.Name(), CDDA_DEMO_DISC_NAME);
    CDDA_TOC toc;
    ASSERT_EQ(demo.ReadTOC(toc), CDDA_OK);
    ASSERT_GE(toc.lastTrack, 3u);
    ASSERT_LE(toc.lastTrack, 5u);
    std::vector<int> peaks;
    int tracksWithSilentEdges = 0;
    for (uint32_t t = toc.firstTrack; t <= toc.lastTrack; ++t) {
        const Reading r = ReadThroughBlocks(demo, toc.entries[t].startLba,
                                            toc.entries[t].lengthSectors, 12, ReadMode::Normal);
        ASSERT_TRUE(r.sawLast);
        // The samples are 16-bit with left and right interleaved, so count is a number of samples,
        // not of frames.
        const auto* samples = reinterpret_cast<const int16_t*>(r.audio.data());
        const size_t count = r.audio.size() / 2;
        int peak = 0;
        size_t leading = 0, trailing = 0;
        // Counts zero samples from each end, so a track of all zeros would give both counts equal
        // to count.
        while (leading < count && samples[leading] == 0)
            ++leading;
        while (trailing < count && samples[count - 1 - trailing] == 0)
            ++trailing;
        // Half a second of digital silence at both edges (stereo samples / 2 = frames).
        if (leading / 2 >= 44100 / 2 && trailing / 2 >= 44100 / 2)
            ++tracksWithSilentEdges;
        else
            EXPECT_LT(trailing / 2, 441u) << "track " << t << " sounds to its end";
        for (size_t i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        peaks.push_back(peak);
    }
    // At least one track reaches full scale and at least one stays below 32767 / 4 = 8191.
    EXPECT_GE(*std::max_element(peaks.begin(), peaks.end()), 32767);
    EXPECT_LT(*std::min_element(peaks.begin(), peaks.end()), 32767 / 4);
    // Exactly one track has the half-second of silence at both edges.
    EXPECT_EQ(tracksWithSilentEdges, 1);
    for (int peak : peaks)
        EXPECT_GT(peak, 1000) << "every track has music in it";
}

} // namespace

namespace vx {
namespace {

// The sector limit is the byte limit divided by 2352, rounded down, with a floor of 1 and a cap of
// 255. So 65536 / 2352 = 27.86 gives 27, 1048576 reaches the 255 cap, and 2351 or 0 give 1.
TEST(CdReaders, SectorsPerReadFollowTheLargestTransfer) {
    const std::pair<uint32_t, int> cases[] = {{65536, 27}, {1024 * 1024, 255}, {255 * 2352, 255},
                                              {2352, 1},   {2351, 1},          {0, 1}};
    for (auto [bytes, sectors] : cases)
        EXPECT_EQ(SectorsPerReadLimit(bytes), sectors) << bytes;
}

} // namespace
} // namespace vx
